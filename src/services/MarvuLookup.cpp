/*
 * Answers a product form's questions to Marvu: which store to ask, whether a SKU exists there,
 * which SKU a copy can take, what options there are, and whether a new brand was taken. Stores
 * come from the local database, and each request goes through a MarvuCatalogClient built from the
 * store's session. The SKU lookups swallow the marketplace's failures, while fetching options and
 * creating a brand let them reach the caller.
 */
#include "services/MarvuLookup.h"

#include "connectors/MarvuCatalog.h"
#include "connectors/MarvuCatalogClient.h"
#include "data/AppDatabase.h"

#include <algorithm>

namespace tessivane {

namespace {

// The number after "sku-"; 0 when there is none.
qint64 suffixNumber(const QString& candidate, const QString& sku) {
    bool ok = false;
    // Skips the SKU and one separator: for "AB", "AB-3" gives 3, while plain "AB" leaves an empty
    // text and gives 0.
    const qint64 number = candidate.mid(sku.size() + 1).toLongLong(&ok);
    return ok ? number : 0;
}

QStringList unique(QStringList list) {
    list.removeDuplicates();
    return list;
}

} // namespace

QCoro::Task<std::optional<StoreConnection>> marvuStoreForApi(AppDatabase& db,
                                                             QStringList chosenStoreIds) {
    auto listing = db.listStores();
    const QList<StoreConnection> stores = co_await listing;
    // The order of the chosen ids decides, not the order of the stored list. If none of them is a
    // Marvu store, the first Marvu store in the catalogue is used although it was not chosen.
    for (const QString& id : std::as_const(chosenStoreIds)) {
        const auto chosen =
            std::find_if(stores.begin(), stores.end(), [&](const StoreConnection& s) {
                return s.id == id && s.platform == StorePlatform::marvu;
            });
        if (chosen != stores.end()) {
            co_return *chosen;
        }
    }
    for (const StoreConnection& store : stores) {
        if (store.platform == StorePlatform::marvu) {
            co_return store;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Json>> findMarvuProductBySku(std::optional<StoreConnection> store,
                                                       QString sku) {
    if (!store) {
        co_return std::nullopt;
    }
    try {
        MarvuCatalogClient catalog(MarvuSession::fromStore(*store));
        auto fetching = catalog.fetchProductBySku(sku);
        co_return co_await fetching;
    } catch (...) {
        // A failed request gives the same empty answer as a SKU that was not found, so callers
        // can't tell the two apart.
        co_return std::nullopt;
    }
}

QCoro::Task<QString> nextCopySku(AppDatabase& db, QStringList chosenStoreIds, QString sku) {
    auto numbering = db.nextAvailableSku(sku);
    const QString local = co_await numbering;
    // Set before the marketplace is asked, so a failure there leaves the local suggestion as the
    // answer. A failure of the local numbering itself lies outside the try and reaches the caller.
    QString candidate = local;
    try {
        auto choosing = marvuStoreForApi(db, chosenStoreIds);
        const auto store = co_await choosing;
        if (store) {
            MarvuCatalogClient catalog(MarvuSession::fromStore(*store));
            auto asking = catalog.nextAvailableSkuRemote(sku);
            const QString remote = co_await asking;
            candidate = suffixNumber(remote, sku) < suffixNumber(local, sku) ? local : remote;
            // The marketplace's number may be taken locally, so the winner is checked against the
            // catalogue. For "AB" with local "AB-2" and remote "AB-5", "AB-5" is tried first, then
            // "AB-6" if a product already has it.
            for (;;) {
                auto finding = db.findProductBySku(candidate);
                if (!co_await finding) {
                    break;
                }
                candidate =
                    sku + QLatin1Char('-') + QString::number(suffixNumber(candidate, sku) + 1);
            }
        }
    } catch (...) {
        // The marketplace never blocks saving: what was reached stands.
    }
    co_return candidate;
}

// An empty result means only that the store is on another platform. The four lists are fetched one
// after another, and a failure in one discards those already read.
QCoro::Task<std::optional<MarvuOptions>> fetchMarvuOptions(StoreConnection store) {
    if (store.platform != StorePlatform::marvu) {
        co_return std::nullopt;
    }
    MarvuCatalogClient catalog(MarvuSession::fromStore(store));
    MarvuOptions options;
    auto fetchingCategories = catalog.fetchCategories();
    options.categories = marvu_catalog::categoryPaths(co_await fetchingCategories);
    auto fetchingBrands = catalog.fetchBrands();
    options.brands = marvu_catalog::brandNames(co_await fetchingBrands);
    auto fetchingSizes = catalog.fetchSizeNames();
    options.sizes = unique(co_await fetchingSizes);
    auto fetchingColors = catalog.fetchColorNames();
    options.colors = unique(co_await fetchingColors);
    co_return options;
}

QCoro::Task<std::optional<bool>> createMarvuBrand(AppDatabase& db, QStringList chosenStoreIds,
                                                  QString name) {
    auto listing = db.listStores();
    const QList<StoreConnection> stores = co_await listing;
    // Stays empty when no chosen store is a Marvu store; otherwise it is true only if each one
    // took the brand. The request comes before the "and", so a refusal by the first store gives
    // false but the second is still asked.
    std::optional<bool> allTook;
    for (const StoreConnection& store : stores) {
        if (store.platform != StorePlatform::marvu || !chosenStoreIds.contains(store.id)) {
            continue;
        }
        MarvuCatalogClient catalog(MarvuSession::fromStore(store));
        auto creating = catalog.createBrand(name);
        const std::optional<Json> created = co_await creating;
        allTook = allTook.value_or(true) && created.has_value();
    }
    co_return allTook;
}

} // namespace tessivane
