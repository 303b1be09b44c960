#include "connectors/MarvuCatalogClient.h"

#include "connectors/StoreErrors.h"
#include "core/LogCategories.h"

#include <QDateTime>

namespace tessivane {

namespace {

const QString kBrands = QStringLiteral("/wp-json/marvu/v1/brands");
const QString kCategories = QStringLiteral("/wp-json/marvu/v1/categories");
const QString kColors = QStringLiteral("/wp-json/marvu/v1/colors");
const QString kSizes = QStringLiteral("/wp-json/marvu/v1/sizes");
const QString kBySku = QStringLiteral("/wp-json/marvu/v1/products/by-sku");

// A positive whole number written in `text`, if there is one.
std::optional<qint64> positiveId(const std::optional<QString>& text) {
    bool ok = false;
    const qint64 id = text ? text->trimmed().toLongLong(&ok) : 0;
    return ok && id > 0 ? std::optional(id) : std::nullopt;
}

QString decodedName(const Json& entry) {
    return MarvuCatalogClient::decodeEntities(jsonMemberText(entry, "name").value_or(QString()));
}

} // namespace

MarvuCatalogClient::MarvuCatalogClient(std::shared_ptr<MarvuSession> session)
    : _session(std::move(session)) {}

QString MarvuCatalogClient::decodeEntities(QString name) {
    return name.replace(QLatin1String("&amp;"), QLatin1String("&"))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"));
}

QCoro::Task<QList<Json>> MarvuCatalogClient::_objects(QString path) {
    auto fetching = _session->getArray(path);
    const Json list = co_await fetching;
    QList<Json> objects;
    for (const Json& entry : list) {
        if (entry.is_object()) {
            objects.append(entry);
        }
    }
    co_return objects;
}

QCoro::Task<QStringList> MarvuCatalogClient::_names(QString path) {
    auto fetching = _session->getArray(path);
    const Json list = co_await fetching;
    QStringList names;
    for (const Json& entry : list) {
        if (const QString name = decodedName(entry); !name.isEmpty()) {
            names.append(name);
        }
    }
    co_return names;
}

QCoro::Task<QList<Json>> MarvuCatalogClient::fetchBrands() {
    return _objects(kBrands);
}

QCoro::Task<QList<Json>> MarvuCatalogClient::fetchCategories() {
    return _objects(kCategories);
}

QCoro::Task<QStringList> MarvuCatalogClient::fetchColorNames() {
    return _names(kColors);
}

QCoro::Task<QStringList> MarvuCatalogClient::fetchSizeNames() {
    return _names(kSizes);
}

QCoro::Task<std::optional<Json>> MarvuCatalogClient::fetchProductBySku(QString sku) {
    const std::shared_ptr<MarvuSession> session = _session;
    try {
        auto signingIn = session->ensureToken();
        co_await signingIn;
        auto fetching = session->client()->send({.path = kBySku,
                                                 .query = {{QStringLiteral("sku"), sku}},
                                                 .headers = session->authHeaders()});
        int status = 0;
        QByteArray body;
        try {
            const HttpResponse response = co_await fetching;
            status = response.status;
            body = response.body;
        } catch (const HttpError& error) {
            // Every answer below 500 is read; a missing product is a 404.
            if (!error.status() || *error.status() >= 500) {
                throw;
            }
            status = *error.status();
            body = error.body();
        }
        const Json answer = parseJson(body);
        if (status != 404 && answer.is_object()) {
            co_return answer;
        }
    } catch (...) {
        qCDebug(lcPublish) << "marketplace SKU look-up failed:"
                           << storeErrorText(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<QString> MarvuCatalogClient::nextAvailableSkuRemote(QString base) {
    const QString trimmed = base.trimmed();
    if (trimmed.isEmpty()) {
        co_return base;
    }
    for (int n = 1; n <= 9999; ++n) {
        const QString candidate = trimmed + QLatin1Char('-') + QString::number(n);
        auto looking = fetchProductBySku(candidate);
        if (!co_await looking) {
            co_return candidate;
        }
    }
    co_return trimmed + QLatin1Char('-') + QString::number(QDateTime::currentMSecsSinceEpoch());
}

QCoro::Task<std::optional<Json>> MarvuCatalogClient::createBrand(QString name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        co_return std::nullopt;
    }
    const std::shared_ptr<MarvuSession> session = _session;
    auto signingIn = session->ensureToken();
    co_await signingIn;
    auto creating = session->client()->send({.method = "POST",
                                             .path = kBrands,
                                             .headers = session->authHeaders(),
                                             .body = Json{{"name", trimmed}}});
    const HttpResponse response = co_await creating;
    const Json answer = response.json();
    co_return answer.is_object() ? std::optional(answer) : std::nullopt;
}

QCoro::Task<std::optional<qint64>> MarvuCatalogClient::resolveCategoryId(QString category) {
    const QString whole = category.trimmed();
    if (whole.isEmpty()) {
        co_return std::nullopt;
    }
    const QString leaf =
        whole.contains(QLatin1Char('>')) ? whole.section(QLatin1Char('>'), -1).trimmed() : whole;
    auto fetching = fetchCategories();
    const QList<Json> categories = co_await fetching;
    for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (const Json& entry : categories) {
            const QString name = decodedName(entry);
            if (name.compare(leaf, sensitivity) == 0 || name.compare(whole, sensitivity) == 0) {
                if (const auto id = positiveId(jsonMemberText(entry, "id"))) {
                    co_return id;
                }
            }
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<qint64>> MarvuCatalogClient::resolveBrandId(QString brand) {
    const QString wanted = brand.trimmed();
    if (wanted.isEmpty()) {
        co_return std::nullopt;
    }
    auto fetching = fetchBrands();
    const QList<Json> brands = co_await fetching;
    for (const Json& entry : brands) {
        if (decodedName(entry).toLower() == wanted.toLower()) {
            if (const auto id = positiveId(jsonMemberText(entry, "id"))) {
                co_return id;
            }
        }
    }
    try {
        auto creating = createBrand(wanted);
        const std::optional<Json> created = co_await creating;
        if (created) {
            co_return positiveId(jsonMemberText(*created, "id"));
        }
    } catch (...) {
        qCDebug(lcPublish) << "marketplace brand not created:"
                           << storeErrorText(std::current_exception());
    }
    co_return std::nullopt;
}

} // namespace tessivane
