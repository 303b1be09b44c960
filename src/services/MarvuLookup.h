#pragma once

#include "core/Json.h"
#include "data/StoreConnection.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tessivane {

class AppDatabase;

// The marketplace account for look-ups: the chosen store when it is a MARVU store, otherwise
// the newest MARVU store configured, otherwise none.
QCoro::Task<std::optional<StoreConnection>> marvuStoreForApi(AppDatabase& db,
                                                             std::optional<QString> storeId);

// The marketplace's product with that SKU through `store`; none when there is no store or on
// any failure.
QCoro::Task<std::optional<Json>> findMarvuProductBySku(std::optional<StoreConnection> store,
                                                       QString sku);

// The SKU a copy of a product with SKU `sku` gets: the first free "sku-n" locally or, when a
// MARVU store is configured, on the marketplace, whichever number is higher (the marketplace
// wins a tie), then moved past every number taken locally. A failing marketplace leaves the
// local numbering.
QCoro::Task<QString> nextCopySku(AppDatabase& db, std::optional<QString> storeId, QString sku);

} // namespace tessivane
