/*
 * Maps each status to its stored name and back through one table, so both directions agree. The
 * label's message key is built from the same name, so renaming an entry would alter stored values
 * and message keys together.
 */
#include "core/ListingStatus.h"

#include "core/L10n.h"

#include <array>

namespace tessivane {

namespace {

constexpr std::array<std::pair<ListingStatus, const char*>, 4> kNames{{
    {ListingStatus::listed, "listed"},
    {ListingStatus::failed, "failed"},
    {ListingStatus::ended, "ended"},
    {ListingStatus::sold, "sold"},
}};

} // namespace

QString nameOf(ListingStatus status) {
    for (const auto& [value, name] : kNames) {
        if (value == status) {
            return QString::fromLatin1(name);
        }
    }
    return QStringLiteral("failed");
}

std::optional<ListingStatus> listingStatusFromName(const QString& name) {
    for (const auto& [value, stored] : kNames) {
        // The comparison is case-sensitive: "Sold" gives none.
        if (name == QLatin1String(stored)) {
            return value;
        }
    }
    return std::nullopt;
}

QString labelOf(ListingStatus status, const L10n& l10n) {
    return l10n.t(QStringLiteral("listing.status.") + nameOf(status));
}

} // namespace tessivane
