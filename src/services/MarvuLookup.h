#pragma once

#include "core/Json.h"
#include "data/StoreConnection.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessivane {

class AppDatabase;

// The marketplace account for look-ups: the first chosen store that is a MARVU store, otherwise
// the newest MARVU store configured, otherwise none.
QCoro::Task<std::optional<StoreConnection>> marvuStoreForApi(AppDatabase& db,
                                                             QStringList chosenStoreIds);

// The marketplace's product with that SKU through `store`; none when there is no store or on
// any failure.
QCoro::Task<std::optional<Json>> findMarvuProductBySku(std::optional<StoreConnection> store,
                                                       QString sku);

// The SKU a copy of a product with SKU `sku` gets: the first free "sku-n" locally or, when a
// MARVU store is configured, on the marketplace, whichever number is higher (the marketplace
// wins a tie), then moved past every number taken locally. A failing marketplace leaves the
// local numbering.
QCoro::Task<QString> nextCopySku(AppDatabase& db, QStringList chosenStoreIds, QString sku);

// The marketplace's option lists for the product form.
struct MarvuOptions {
    // Every category's path, names decoded.
    QStringList categories;
    QStringList brands;
    QStringList sizes;
    QStringList colors;
};

// The option lists of `store` when it is a MARVU store, none for any other; HTTP failures
// reach the caller.
QCoro::Task<std::optional<MarvuOptions>> fetchMarvuOptions(StoreConnection store);

// Creates the brand on each chosen MARVU store: whether every marketplace took it, or none when
// no chosen store is a MARVU store.
QCoro::Task<std::optional<bool>> createMarvuBrand(AppDatabase& db, QStringList chosenStoreIds,
                                                  QString name);

} // namespace tessivane
