#include "services/MarvuLookup.h"

#include "connectors/MarvuConnector.h"
#include "data/AppDatabase.h"

namespace tessivane {

namespace {

// The number after "sku-"; 0 when there is none.
qint64 suffixNumber(const QString& candidate, const QString& sku) {
    bool ok = false;
    const qint64 number = candidate.mid(sku.size() + 1).toLongLong(&ok);
    return ok ? number : 0;
}

} // namespace

QCoro::Task<std::optional<StoreConnection>> marvuStoreForApi(AppDatabase& db,
                                                             std::optional<QString> storeId) {
    if (storeId && !storeId->isEmpty()) {
        auto reading = db.getStore(*storeId);
        const auto chosen = co_await reading;
        if (chosen && chosen->platform == StorePlatform::marvu) {
            co_return chosen;
        }
    }
    auto listing = db.listStores();
    const QList<StoreConnection> stores = co_await listing;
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
        const auto connector = MarvuConnector::fromStore(*store);
        auto fetching = connector->fetchProductBySku(sku);
        co_return co_await fetching;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<QString> nextCopySku(AppDatabase& db, std::optional<QString> storeId, QString sku) {
    auto numbering = db.nextAvailableSku(sku);
    const QString local = co_await numbering;
    QString candidate = local;
    try {
        auto choosing = marvuStoreForApi(db, storeId);
        const auto store = co_await choosing;
        if (store) {
            const auto connector = MarvuConnector::fromStore(*store);
            auto asking = connector->nextAvailableSkuRemote(sku);
            const QString remote = co_await asking;
            candidate = suffixNumber(remote, sku) < suffixNumber(local, sku) ? local : remote;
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

} // namespace tessivane
