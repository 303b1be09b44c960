#pragma once

#include "core/Json.h"
#include "data/LocalMedia.h"
#include "data/LocalProduct.h"
#include "data/StoreConnection.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace tessivane {

// What the workstation holds when a marketplace product has the typed SKU.
struct RemoteSkuContext {
    // The trimmed SKU typed.
    QString sku;
    QString productId;
    std::optional<QString> storeConnectionId = std::nullopt;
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
    // The store to publish to: the context's, or the marketplace store when none was chosen.
    std::optional<QString> storeConnectionId;
};

// Builds the product from the marketplace's map (category path and brand name looked up
// through `store`, weight from ounces into the context's unit, prices 1 when missing);
// none when the map has no "id".
QCoro::Task<std::optional<RemoteSkuMatch>>
matchRemoteSku(Json map, std::optional<StoreConnection> store, RemoteSkuContext context);

} // namespace tessivane
