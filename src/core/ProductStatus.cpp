#include "core/ProductStatus.h"

#include "core/L10n.h"

#include <array>

namespace tessivane {

namespace {

constexpr std::array<std::pair<ProductStatus, const char*>, 5> kNames{{
    {ProductStatus::draft, "draft"},
    {ProductStatus::ready, "ready"},
    {ProductStatus::published, "published"},
    {ProductStatus::failed, "failed"},
    {ProductStatus::sold, "sold"},
}};

} // namespace

QString nameOf(ProductStatus status) {
    for (const auto& [value, name] : kNames) {
        if (value == status) {
            return QString::fromLatin1(name);
        }
    }
    // Only a status outside the table gets here; the reverse lookup reports an unknown name as
    // none instead.
    return QStringLiteral("draft");
}

std::optional<ProductStatus> productStatusFromName(const QString& name) {
    for (const auto& [value, stored] : kNames) {
        if (name == QLatin1String(stored)) {
            return value;
        }
    }
    return std::nullopt;
}

QString labelOf(ProductStatus status, const L10n& l10n) {
    // For ready the key is products.status.ready, so changing a stored name also changes its
    // message key.
    return l10n.t(QStringLiteral("products.status.") + nameOf(status));
}

} // namespace tessivane
