#pragma once

#include "core/Json.h"
#include "data/Listing.h"
#include "data/LocalMedia.h"
#include "data/LocalProduct.h"
#include "data/StoreConnection.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessivane {

// What the workstation holds when a marketplace product has the typed SKU.
struct RemoteSkuContext {
    // The trimmed SKU typed.
    QString sku;
    QString productId;
    // The stores chosen to publish to.
    QStringList storeIds = {};
    QString weightUnit;
    // Where marketplace files are copied ("remote_cache").
    QString cacheFolder;
};

struct RemoteSkuMatch {
    // The marketplace product as a local one (status published, its remote id).
    LocalProduct product;
    // Its images and video, copied to the cache folder (the address stands in when a copy
    // fails), for `productId`.
    QList<LocalMedia> media;
    // The stores to publish to: the context's, or the marketplace store when none was chosen.
    QStringList storeIds;
    // The marketplace's listing of it (its id and the media's addresses), when the store that
    // found it is known.
    std::optional<Listing> listing = std::nullopt;
};

// Builds the product from the marketplace's map (category path and brand name looked up
// through `store`, weight from ounces into the context's unit, prices 1 when missing);
// none when the map has no "id".
QCoro::Task<std::optional<RemoteSkuMatch>>
matchRemoteSku(Json map, std::optional<StoreConnection> store, RemoteSkuContext context);

} // namespace tessivane
