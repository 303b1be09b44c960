#pragma once

#include "data/LocalProduct.h"
#include "data/Sale.h"
#include "data/StoreOrder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessivane {

class SqlDatabase;

// What one order did to the catalogue.
struct OrderEffect {
    // A sale the order made: the product as it now stands (its stock lowered, "sold" when none
    // is left) and the stores whose listings got a job (ended when none is left, else updated
    // for the stock).
    struct Sold {
        Sale sale = {};
        LocalProduct product = {};
        QStringList otherStores = {};
    };
    // The order was read before as it stands: nothing was done again.
    bool seenBefore = false;
    QList<Sold> sold = {};
    // Sales the order took back (cancelled, refunded).
    QList<Sale> cancelled = {};
    // SKUs of its lines that match no product, or more than one.
    QStringList unknownSkus = {};
    QStringList ambiguousSkus = {};
};

// The products with this SKU (at most kMostSkuMatches), by location code.
inline constexpr qint64 kMostSkuMatches = 20;
QList<LocalProduct> productsWithSkuIn(SqlDatabase& db, const QString& sku);

// Records the sale and lowers the product's stock by it ("sold" when none is left); its live
// listings on the other stores get a job (ended when none is left, else updated for the stock).
OrderEffect::Sold sellIn(SqlDatabase& db, Sale sale, LocalProduct product, qint64 now);

// Records one order of the store, inside the caller's transaction: each line whose SKU is one
// product's is a sale of it, once; a line whose SKU several products share asks the operator
// which one it sold (see askWhichProductIn); an order taken back marks its sales so and forgets
// what it asked.
OrderEffect recordOrderIn(SqlDatabase& db, const QString& storeId, const StoreOrder& order,
                          qint64 now);

// One piece of the product sold at the desk (a sale of store "" whose every listing is another
// store's); none when the product has no stock left to sell.
std::optional<OrderEffect::Sold> recordDeskSaleIn(SqlDatabase& db, const QString& productId,
                                                  qint64 now);

// A sold item still on its shelf.
struct PickItem {
    Sale sale = {};
    LocalProduct product = {};
};
// The items sold and not yet picked, by location code, then the oldest sale first.
QList<PickItem> pickListIn(SqlDatabase& db);

// What a scan on the pick list did.
struct PickOutcome {
    enum class Kind {
        // The items are picked now.
        picked,
        // No unpicked item has that SKU or lies on that shelf.
        none,
        // Several lie on the shelf the scan names: the SKU says which.
        several,
    };
    Kind kind = Kind::none;
    QList<PickItem> items = {};
};
// An unpicked item with the scanned SKU, else the one unpicked item on the shelf `shelf` (the
// code a scanned location or label names, read by the caller), is picked.
PickOutcome pickIn(SqlDatabase& db, const QString& scan, const std::optional<QString>& shelf,
                   qint64 now);

// The items whose sales were taken back (cancelled, refunded) while they lay on their shelves,
// which the operator may list again, by location code.
QList<PickItem> takenBackIn(SqlDatabase& db);

// An item listed again after its sale was taken back: the product as it now stands and the
// stores whose listings got an "update" job.
struct Relisted {
    LocalProduct product = {};
    QStringList stores = {};
};
// Lists again a product whose sales were taken back while it lay on its shelf (cancelled, not
// picked): its stock gets their pieces back, it is "ready", and every store it had a listing on
// gets an "update" job (which puts it on sale again). None when no such sale waits.
std::optional<Relisted> relistIn(SqlDatabase& db, const QString& productId, qint64 now);

// Up to `limit` products with a live listing on the store and no job waiting for it there (its
// stock at the store may not be ours yet), the longest unchecked first.
QList<LocalProduct> productsToCheckIn(SqlDatabase& db, const QString& storeId, qint64 limit);
void markCheckedIn(SqlDatabase& db, const QString& storeId, const QString& productId, qint64 now);

// Where the store's last whole sync got to: the newest change it read.
std::optional<qint64> salesCursorIn(SqlDatabase& db, const QString& storeId);
// Moves the cursor on (never back) and forgets the orders seen before `forgetBefore`, which a
// sync from the new cursor cannot bring again.
void advanceSalesCursorIn(SqlDatabase& db, const QString& storeId, qint64 cursor,
                          qint64 forgetBefore, qint64 now);

} // namespace tessivane
