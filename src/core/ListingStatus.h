#pragma once

#include <QString>

#include <optional>

namespace tessivane {

class L10n;

// Where a product stands on one store: listed there, the last send failed, the listing was
// ended (taken off sale, kept at the store), or it sold.
enum class ListingStatus { listed, failed, ended, sold };

// Name as stored in the database ("listed", "failed", "ended", "sold").
QString nameOf(ListingStatus status);
std::optional<ListingStatus> listingStatusFromName(const QString& name);
QString labelOf(ListingStatus status, const L10n& l10n);

} // namespace tessivane
