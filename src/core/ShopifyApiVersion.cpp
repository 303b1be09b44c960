#include "core/ShopifyApiVersion.h"

#include "core/LogCategories.h"

#include <QSet>

namespace tessivane {

namespace {

// The longest version text taken from an answer ("2026-10", "unstable").
constexpr qsizetype kLongestVersion = 16;

struct Answered {
    QString latest;
    QSet<QString> logged;
};

Answered& answered() {
    static Answered state;
    return state;
}

} // namespace

QString answeredShopifyApiVersion() {
    return answered().latest;
}

void noteShopifyApiVersion(const QByteArray& header) {
    const QString version = QString::fromLatin1(header).trimmed().left(kLongestVersion);
    if (version.isEmpty()) {
        return;
    }
    Answered& state = answered();
    state.latest = version;
    if (version != QLatin1String(kShopifyApiVersion) && !state.logged.contains(version)) {
        state.logged.insert(version);
        qCWarning(lcPublish).noquote()
            << "Shopify answers with API version" << version << "instead of" << kShopifyApiVersion;
    }
}

} // namespace tessivane
