/*
 * Records sales and keeps stock, listings and publish jobs in step with them. A store's order
 * enters through recordOrderIn, which matches its lines by SKU and sells, cancels or asks; desk
 * sales and answered questions reach the same sellIn, where stock goes down and other stores get
 * jobs. Sold items then wait on the pick list until pickIn stamps them, while cancelled ones not
 * yet picked return to stock through relistIn. No transaction is started here, so the writes of
 * one call form a unit only if the caller holds one.
 */
#include "data/SaleRows.h"

#include "data/JobRows.h"
#include "data/Listing.h"
#include "data/SaleQuestionRows.h"
#include "data/sql/SqlDatabase.h"

#include <algorithm>

namespace tessivane {

namespace {

// A sale or a relist changes the stock an open edit of the product holds: a new version, so that
// saving that edit asks instead of putting the old stock back.
const QString kSetStock = QStringLiteral("UPDATE products SET stock = ?, status = ?, updated_at = "
                                         "?, version = version + 1 WHERE id = ?");

// Finds the sale in whatever state it is, so callers that need a standing one must check the state
// themselves.
std::optional<Sale> saleOf(SqlDatabase& db, const QString& storeId, const QString& orderId,
                           const QString& productId) {
    auto row = db.prepare(QStringLiteral("SELECT * FROM sales WHERE store_connection_id = ? AND "
                                         "order_id = ? AND product_id = ?"));
    row->bindAll({storeId, orderId, productId});
    if (!row->step()) {
        return std::nullopt;
    }
    return Sale::fromRow(*row);
}

// The sale of this order taken back, if it stands.
std::optional<Sale> cancelSaleIn(SqlDatabase& db, const QString& storeId, const QString& orderId,
                                 const QString& productId) {
    std::optional<Sale> before = saleOf(db, storeId, orderId, productId);
    // A sale already cancelled or relisted gives none, so a cancellation read twice is reported
    // once and cannot undo a relist.
    if (!before || before->state != SaleState::sold) {
        return std::nullopt;
    }
    // The stock is left alone here; the pieces come back when relistIn is called for the product.
    db.prepare(QStringLiteral("UPDATE sales SET state = 'cancelled' WHERE id = ?"))
        ->bindAll({before->id})
        .run();
    before->state = SaleState::cancelled;
    return before;
}

} // namespace

QList<LocalProduct> productsWithSkuIn(SqlDatabase& db, const QString& sku) {
    // The id ends the sort so that the order is fixed even for products with the same location and
    // creation time. It also settles which ones are kept when the limit cuts the list.
    auto rows = db.prepare(QStringLiteral("SELECT * FROM products WHERE sku = ? ORDER BY "
                                          "location_code, created_at, id LIMIT ?"));
    rows->bindAll({sku, kMostSkuMatches});
    QList<LocalProduct> found;
    while (rows->step()) {
        found.append(LocalProduct::fromRow(*rows));
    }
    return found;
}

// The caller must pass the product as it stands in the database, because the new stock is worked
// out from this copy and written over the stored one. It must also have made sure that this order
// has no sale of the product yet.
OrderEffect::Sold sellIn(SqlDatabase& db, Sale sale, LocalProduct product, qint64 now) {
    auto inserting = db.prepare(QStringLiteral(
        "INSERT INTO sales (product_id, store_connection_id, order_id, order_number, quantity, "
        "state, sold_at) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id"));
    inserting->bindAll({sale.productId, sale.storeConnectionId, sale.orderId, sale.orderNumber,
                        sale.quantity, nameOf(sale.state), sale.soldAt});
    if (inserting->step()) {
        // The returned sale then carries the id of its row.
        sale.id = inserting->valueAt(0).toLongLong();
    }
    // Decided before the stock changes on the next line. With 3 in stock and 2 sold, 1 is left and
    // the product is not sold out; taken after the change, 1 - 2 would wrongly say it is.
    const bool soldOut = product.stock - sale.quantity <= 0;
    // An order for more than is left stops at 0: stock 1 and quantity 2 give 0, and the product
    // counts as sold out.
    product.stock = std::max<qint64>(0, product.stock - sale.quantity);
    product.updatedAt = now;
    if (soldOut) {
        product.status = ProductStatus::sold;
    }
    db.prepare(kSetStock)->bindAll({product.stock, nameOf(product.status), now, product.id}).run();
    if (soldOut) {
        // Only the selling store's listing is marked sold directly. Listings on other stores are
        // dealt with by the jobs queued below.
        db.prepare(QStringLiteral("UPDATE listings SET status = 'sold', updated_at = ? "
                                  "WHERE product_id = ? AND store_connection_id = ?"))
            ->bindAll({now, product.id, sale.storeConnectionId})
            .run();
    }
    auto listings = db.prepare(
        QStringLiteral("SELECT * FROM listings WHERE product_id = ? AND store_connection_id != ?"));
    listings->bindAll({product.id, sale.storeConnectionId});
    QStringList others;
    // The stores are collected first and their jobs queued afterwards, so the queue is not written
    // while this query is still being read.
    while (listings->step()) {
        const Listing listing = Listing::fromRow(*listings);
        if (listing.live()) {
            others << listing.storeConnectionId;
        }
    }
    for (const QString& store : std::as_const(others)) {
        // With pieces left, the other stores need the lower stock; with none left, their listings
        // must end before the item is sold again. The job is due at once, as its next attempt is
        // now.
        enqueueJob(db, {.productId = product.id,
                        .storeConnectionId = store,
                        .action = soldOut ? JobAction::end : JobAction::update,
                        .nextAttemptAt = now,
                        .createdAt = now,
                        .updatedAt = now});
    }
    return {std::move(sale), std::move(product), others};
}

OrderEffect recordOrderIn(SqlDatabase& db, const QString& storeId, const StoreOrder& order,
                          qint64 now) {
    OrderEffect effect;
    auto seen = db.prepare(QStringLiteral(
        "SELECT updated_at FROM seen_orders WHERE store_connection_id = ? AND order_id = ?"));
    seen->bindAll({storeId, order.id});
    // The times are compared for equality, so an order with any other update time, even an earlier
    // one, is handled again.
    if (seen->step() && seen->valueAt(0).toLongLong() == order.updatedAt) {
        effect.seenBefore = true;
        return effect;
    }
    // An order awaiting payment is neither; it is read again once it changes.
    if (order.state != StoreOrder::State::pending) {
        for (const OrderLine& line : order.lines) {
            const QList<LocalProduct> found = productsWithSkuIn(db, line.sku);
            if (found.isEmpty()) {
                // The line is reported and skipped; the order's other lines still count.
                effect.unknownSkus << line.sku;
            } else if (order.state == StoreOrder::State::cancelled) {
                // Whichever product the operator said it was, if the line asked.
                forgetSaleQuestionIn(db, storeId, order.id, line.sku);
                // The order names a SKU and not a product, so all its matches are tried. Those
                // without a standing sale from this order give none and are passed over.
                for (const LocalProduct& product : found) {
                    if (std::optional<Sale> cancelled =
                            cancelSaleIn(db, storeId, order.id, product.id)) {
                        effect.cancelled.append(*cancelled);
                    }
                }
            } else if (found.size() > 1) {
                effect.ambiguousSkus << line.sku;
                // No stock moves until the operator answers. The SKU is reported as ambiguous even
                // if the question was answered earlier.
                askWhichProductIn(db, storeId, order, line, found);
            } else if (!saleOf(db, storeId, order.id, found.front().id)) {
                // Reached only when the order has no sale of this product in any state, so an
                // order that was merely edited does not take the stock twice.
                effect.sold.append(sellIn(db,
                                          {.productId = found.front().id,
                                           .storeConnectionId = storeId,
                                           .orderId = order.id,
                                           .orderNumber = order.number,
                                           .quantity = line.quantity,
                                           .soldAt = order.updatedAt},
                                          found.front(), now));
            }
        }
    }
    // Written after the lines are handled, so a failure on the way does not mark the order as
    // seen. A pending order is noted too, and its later payment is noticed by the changed update
    // time.
    db.prepare(QStringLiteral("INSERT INTO seen_orders (store_connection_id, order_id, updated_at) "
                              "VALUES (?, ?, ?) ON CONFLICT (store_connection_id, order_id) "
                              "DO UPDATE SET updated_at = excluded.updated_at"))
        ->bindAll({storeId, order.id, order.updatedAt})
        .run();
    return effect;
}

std::optional<OrderEffect::Sold> recordDeskSaleIn(SqlDatabase& db, const QString& productId,
                                                  qint64 now) {
    auto row = db.prepare(QStringLiteral("SELECT * FROM products WHERE id = ?"));
    row->bindAll({productId});
    if (!row->step()) {
        return std::nullopt;
    }
    const LocalProduct product = LocalProduct::fromRow(*row);
    // A product without stock gives none, the same answer as an unknown id.
    if (product.stock <= 0) {
        return std::nullopt;
    }
    // A desk sale has no store order, so an order id is made from the time: now = 5000 gives
    // "desk-5000". It always sells one piece.
    return sellIn(db,
                  {.productId = product.id,
                   .storeConnectionId = QString(),
                   .orderId = QStringLiteral("desk-%1").arg(now),
                   .orderNumber = QString(),
                   .quantity = 1,
                   .soldAt = now},
                  product, now);
}

namespace {

// %1 takes the state's name and %2 an extra condition. The join drops sales whose product no
// longer exists, and the location comes first in the sort, so the list follows the shelves before
// the sale times.
const QString kPickList =
    QStringLiteral("SELECT s.* FROM sales s JOIN products p ON p.id = s.product_id "
                   "WHERE s.state = '%1' AND s.picked_at = 0 %2 "
                   "ORDER BY p.location_code, s.sold_at, s.id");

QList<PickItem> pickItems(SqlDatabase& db, const QString& condition, const QVariantList& values,
                          SaleState state = SaleState::sold) {
    // Both places are filled in one call. The condition becomes part of the SQL, so scanned text
    // must come through the bound values, as pickIn does.
    auto rows = db.prepare(kPickList.arg(nameOf(state), condition));
    rows->bindAll(values);
    QList<PickItem> items;
    while (rows->step()) {
        items.append({.sale = Sale::fromRow(*rows)});
    }
    // The query above returns sale columns only, so the products are read in a second pass, one
    // query for each item.
    for (PickItem& item : items) {
        auto product = db.prepare(QStringLiteral("SELECT * FROM products WHERE id = ?"));
        product->bindAll({item.sale.productId});
        if (product->step()) {
            item.product = LocalProduct::fromRow(*product);
        }
    }
    return items;
}

} // namespace

QList<PickItem> pickListIn(SqlDatabase& db) {
    return pickItems(db, QString(), {});
}

QList<PickItem> takenBackIn(SqlDatabase& db) {
    // Cancelled sales that were never picked: their items should still be on the shelf, and
    // relistIn takes up the same ones.
    return pickItems(db, QString(), {}, SaleState::cancelled);
}

PickOutcome pickIn(SqlDatabase& db, const QString& scan, const std::optional<QString>& shelf,
                   qint64 now) {
    const QString value = scan.trimmed();
    // The SKU is tried first and must match exactly, apart from spaces around the scan. A shelf is
    // considered only if no waiting sale has that SKU.
    QList<PickItem> items = pickItems(db, QStringLiteral("AND p.sku = ?"), {value});
    if (items.isEmpty()) {
        if (shelf) {
            // The stored code is put in upper case but the given shelf is not, so the caller must
            // pass it in upper case already.
            items = pickItems(db, QStringLiteral("AND UPPER(p.location_code) = ?"), {*shelf});
            if (items.size() > 1) {
                // A shelf with several waiting sales does not say which item is in hand, so
                // nothing is marked and the choice goes back to the caller.
                return {PickOutcome::Kind::several, items};
            }
        }
    }
    if (items.isEmpty()) {
        return {};
    }
    // One piece is taken from the shelf at a time: the oldest sale of that SKU.
    items = {items.front()};
    db.prepare(QStringLiteral("UPDATE sales SET picked_at = ? WHERE id = ?"))
        ->bindAll({now, items.front().sale.id})
        .run();
    // Keeps the returned copy equal to the row just written, without reading it again.
    items.front().sale.pickedAt = now;
    return {PickOutcome::Kind::picked, items};
}

std::optional<Relisted> relistIn(SqlDatabase& db, const QString& productId, qint64 now) {
    // SUM over no rows is NULL, which COALESCE turns into 0. Cancelled sales of 1 and 2 pieces
    // give 3.
    auto taken = db.prepare(
        QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM sales WHERE product_id = ? AND "
                       "state = 'cancelled' AND picked_at = 0"));
    taken->bindAll({productId});
    const qint64 pieces = taken->step() ? taken->valueAt(0).toLongLong() : 0;
    auto row = db.prepare(QStringLiteral("SELECT * FROM products WHERE id = ?"));
    row->bindAll({productId});
    // None when there is nothing to put back or the product is gone, before anything has been
    // written.
    if (pieces <= 0 || !row->step()) {
        return std::nullopt;
    }
    Relisted relisted{.product = LocalProduct::fromRow(*row)};
    LocalProduct& product = relisted.product;
    // Added to what is there, not set: with 1 still in stock and 3 taken back, the product has 4.
    product.stock += pieces;
    product.status = ProductStatus::ready;
    product.updatedAt = now;
    db.prepare(kSetStock)->bindAll({product.stock, nameOf(product.status), now, product.id}).run();
    // The condition is the same as in the sum above, so the sales counted are the ones closed, and
    // a second relist finds no pieces. Running this before the sum would leave nothing to count.
    db.prepare(QStringLiteral("UPDATE sales SET state = 'relisted' WHERE product_id = ? AND "
                              "state = 'cancelled' AND picked_at = 0"))
        ->bindAll({productId})
        .run();
    // Unlike in sellIn, the listing's status is not checked: a store whose listing has ended or
    // sold is included as well.
    auto listings = db.prepare(QStringLiteral("SELECT store_connection_id FROM listings WHERE "
                                              "product_id = ? ORDER BY store_connection_id"));
    listings->bindAll({productId});
    while (listings->step()) {
        relisted.stores << listings->textAt(0);
    }
    for (const QString& store : std::as_const(relisted.stores)) {
        enqueueJob(db, {.productId = productId,
                        .storeConnectionId = store,
                        .action = JobAction::update,
                        .nextAttemptAt = now,
                        .createdAt = now,
                        .updatedAt = now});
    }
    return relisted;
}

QList<LocalProduct> productsToCheckIn(SqlDatabase& db, const QString& storeId, qint64 limit) {
    // Takes listings that are listed, or failed but with a remote id, and leaves out products with
    // a publish job of any state on this store. A product never checked counts as checked at 0 and
    // comes first, then the one checked longest ago.
    auto rows = db.prepare(QStringLiteral(
        "SELECT p.* FROM listings l JOIN products p ON p.id = l.product_id "
        "LEFT JOIN sales_checks c ON c.product_id = l.product_id AND "
        "c.store_connection_id = l.store_connection_id "
        "WHERE l.store_connection_id = ?1 AND (l.status = 'listed' OR (l.status = 'failed' AND "
        "l.remote_id != '')) AND NOT EXISTS (SELECT 1 FROM publish_jobs j WHERE "
        "j.product_id = l.product_id AND j.store_connection_id = ?1) "
        "ORDER BY COALESCE(c.checked_at, 0), p.id LIMIT ?2"));
    rows->bindAll({storeId, limit});
    QList<LocalProduct> products;
    while (rows->step()) {
        products.append(LocalProduct::fromRow(*rows));
    }
    return products;
}

void markCheckedIn(SqlDatabase& db, const QString& storeId, const QString& productId, qint64 now) {
    // This moves the product to the back of the order used by productsToCheckIn. If three products
    // have the times none, 50 and 90 and the limit is 2, the first two are returned; once marked
    // at 100, the one with 90 leads the next call.
    db.prepare(
          QStringLiteral("INSERT INTO sales_checks (product_id, store_connection_id, checked_at) "
                         "VALUES (?, ?, ?) ON CONFLICT (product_id, store_connection_id) "
                         "DO UPDATE SET checked_at = excluded.checked_at"))
        ->bindAll({productId, storeId, now})
        .run();
}

std::optional<qint64> salesCursorIn(SqlDatabase& db, const QString& storeId) {
    auto row = db.prepare(
        QStringLiteral("SELECT cursor_at FROM sales_sync WHERE store_connection_id = ?"));
    row->bindAll({storeId});
    if (!row->step()) {
        // None means the store has never been synced, which differs from a cursor of 0.
        return std::nullopt;
    }
    return row->valueAt(0).toLongLong();
}

void advanceSalesCursorIn(SqlDatabase& db, const QString& storeId, qint64 cursor,
                          qint64 forgetBefore, qint64 now) {
    // The cursor never moves back: with 200 stored and 150 given it stays 200, while synced_at
    // still takes the new time.
    db.prepare(QStringLiteral("INSERT INTO sales_sync (store_connection_id, cursor_at, synced_at) "
                              "VALUES (?1, ?2, ?3) ON CONFLICT (store_connection_id) DO UPDATE SET "
                              "cursor_at = MAX(sales_sync.cursor_at, excluded.cursor_at), "
                              "synced_at = excluded.synced_at"))
        ->bindAll({storeId, cursor, now})
        .run();
    // Keeps the list of seen orders from growing without end. Should a forgotten order be read
    // again, recordOrderIn handles it anew, and its check for an existing sale prevents a second
    // one.
    db.prepare(QStringLiteral(
                   "DELETE FROM seen_orders WHERE store_connection_id = ? AND updated_at < ?"))
        ->bindAll({storeId, forgetBefore})
        .run();
}

} // namespace tessivane
