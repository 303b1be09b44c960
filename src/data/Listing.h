#pragma once

#include "core/ListingStatus.h"
#include "data/RecordColumns.h"

#include <QMap>
#include <QString>

namespace tessivane {

// One row of `listings`: a product on one store. Its media's addresses at that store are rows
// of `listing_media`, read with the listing.
struct Listing {
    QString productId = {};
    QString storeConnectionId = {};
    // The store's id of the product; empty while the store has none (a create that failed).
    QString remoteId = {};
    ListingStatus status = ListingStatus::failed;
    // Why the last send failed, or what the store refused of a send that went through (a
    // video); empty otherwise.
    QString lastError = {};
    qint64 updatedAt = 0;
    // Media id → the store's address of that picture or video.
    QMap<QString, QString> mediaUrls = {};

    // The columns of `listings`, in table order (the media addresses are not among them).
    static const Columns<Listing>& columns();
    static Listing fromRow(const SqlStatement& row);

    // On sale at the store as far as the catalogue knows: listed, or an update failed on a
    // product the store has.
    bool live() const {
        return status == ListingStatus::listed ||
               (status == ListingStatus::failed && !remoteId.isEmpty());
    }

    bool operator==(const Listing&) const = default;
};

} // namespace tessivane
