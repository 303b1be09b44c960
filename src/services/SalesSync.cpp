/*
 * Reads what a store sold, has the database record it and words the result for the operator.
 * syncStore builds a connector and takes the order path or the stock path, depending on which
 * interface the connector implements. Both paths hand their orders to _record, which adds the
 * effects to the one SalesReport they share. An exception on the way ends up in that report beside
 * what was gathered before it, so reportLines can show both.
 */
#include "services/SalesSync.h"

#include "connectors/OrderFeed.h"
#include "connectors/StockCheck.h"
#include "core/AppError.h"
#include "core/FormatApiError.h"
#include "core/L10n.h"
#include "data/AppDatabase.h"

#include <QDateTime>

namespace tessivane {

// The text key joins two choices, where the sale came from and what is left of the product. A
// store order that leaves stock gives "sync.stock_left"; a desk sale of the last item, with no
// shelf known, gives "sold_here.sold_no_shelf". A new family therefore needs all three endings.
QString saleNotice(const OrderEffect::Sold& sold, const QString& storeLabel, const L10n& l10n) {
    const LocalProduct& product = sold.product;
    // A sale at the desk has no store and no order; one a store's stock showed has no order.
    const QString family = sold.sale.storeConnectionId.isEmpty() ? QStringLiteral("sold_here.")
                           : sold.sale.orderNumber.isEmpty()     ? QStringLiteral("stock_check.")
                                                                 : QStringLiteral("sync.");
    const QString key = product.status != ProductStatus::sold ? QStringLiteral("stock_left")
                        : product.locationCode.isEmpty()      ? QStringLiteral("sold_no_shelf")
                                                              : QStringLiteral("sold");
    return l10n.t(family + key, {{QStringLiteral("title"), product.title},
                                 {QStringLiteral("sku"), product.sku},
                                 {QStringLiteral("stock"), QString::number(product.stock)},
                                 {QStringLiteral("store"), storeLabel},
                                 {QStringLiteral("order"), sold.sale.orderNumber},
                                 {QStringLiteral("shelf"), product.locationCode}});
}

QStringList reportLines(const SalesReport& report, const L10n& l10n) {
    QStringList lines;
    // Puts the store's label before the parameters of each line, so the calls below pass just
    // their own. The sale notices don't go through it, because saleNotice fills in the store
    // itself.
    const auto line = [&](const QString& key, L10nParams params) {
        params.prepend({QStringLiteral("store"), report.store.label});
        lines << l10n.t(key, params);
    };
    line(QStringLiteral("sync.summary"),
         {{QStringLiteral("orders"), QString::number(report.ordersRead)},
          {QStringLiteral("sold"), QString::number(report.sold.size())}});
    for (const OrderEffect::Sold& sold : report.sold) {
        lines << QStringLiteral("  ") + saleNotice(sold, report.store.label, l10n);
    }
    for (const Sale& sale : report.cancelled) {
        line(QStringLiteral("sync.taken_back"), {{QStringLiteral("order"), sale.orderNumber}});
    }
    for (const QString& sku : report.unknownSkus) {
        line(QStringLiteral("sync.unknown_sku"), {{QStringLiteral("sku"), sku}});
    }
    for (const QString& sku : report.ambiguousSkus) {
        line(QStringLiteral("sync.ambiguous_sku"), {{QStringLiteral("sku"), sku}});
    }
    for (const QString& problem : report.problems) {
        line(QStringLiteral("sync.problem"), {{QStringLiteral("problem"), problem}});
    }
    if (report.error) {
        line(QStringLiteral("sync.stopped"),
             {{QStringLiteral("error"), formatApiError(*report.error, l10n)}});
    }
    return lines;
}

SalesSync::SalesSync(AppDatabase& db, ConnectorFactory factory)
    : _db(db)
    , _factory(std::move(factory)) {}

QCoro::Task<SalesReport> SalesSync::syncStore(StoreConnection store) {
    SalesReport report{.store = store};
    std::unique_ptr<StoreConnector> connector;
    try {
        connector = _factory(store);
        // Orders come first: a connector that offers both interfaces is read by its orders, and
        // its stock is not checked. The connector is owned by this coroutine, so the pointer stays
        // valid across the awaits.
        if (auto* feed = dynamic_cast<OrderFeed*>(connector.get())) {
            auto reading = _readOrders(*feed, report);
            co_await reading;
        } else if (auto* check = dynamic_cast<StockCheck*>(connector.get())) {
            auto checking = _checkStock(*check, report);
            co_await checking;
        } else {
            throw AppError(QStringLiteral("unsupported_platform"));
        }
    } catch (...) {
        // Also catches a failing factory and the unsupported platform above, so the caller gets a
        // report for these too.
        report.error = std::current_exception();
    }
    co_return report;
}

QCoro::Task<> SalesSync::_record(QList<StoreOrder> orders, SalesReport& report) {
    auto recording = _db.recordOrders(report.store.id, orders);
    const QList<OrderEffect> effects = co_await recording;
    // Effects and orders are paired by index, so recordOrders has to return its effects in the
    // order of the list it was given.
    for (qsizetype i = 0; i < effects.size(); ++i) {
        const OrderEffect& effect = effects[i];
        // An order read again because of the overlap is skipped whole, so it raises no count and
        // brings no second notice.
        if (effect.seenBefore) {
            continue;
        }
        ++report.ordersRead;
        report.sold << effect.sold;
        report.cancelled << effect.cancelled;
        const QString& number = orders[i].number;
        // SKU A1 in order 1043 is reported as "A1 (1043)"; a sale found through the stock has no
        // number and shows the bare SKU.
        const QString where = number.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(number);
        for (const QString& sku : effect.unknownSkus) {
            report.unknownSkus << sku + where;
        }
        for (const QString& sku : effect.ambiguousSkus) {
            report.ambiguousSkus << sku + where;
        }
    }
}

QCoro::Task<> SalesSync::_readOrders(OrderFeed& feed, SalesReport& report) {
    AppDatabase& db = _db;
    auto reading = db.salesCursor(report.store.id);
    // A store never synced brings the orders since it was added.
    const qint64 cursor = (co_await reading).value_or(report.store.createdAt);
    const qint64 overlapMs = std::chrono::milliseconds(overlap).count();
    // Starts at the cursor, so a sync that finds no orders, or only older ones, can't move it
    // back.
    qint64 newest = cursor;
    QString next;
    for (int page = 0; page < maxPages; ++page) {
        // Each page is asked for with the same start, five minutes before the cursor: 11:55 for a
        // cursor at 12:00. Only the page mark changes, and it is empty for the first page.
        auto asking = feed.ordersPage(cursor - overlapMs, next);
        const OrderPage read = co_await asking;
        report.problems << read.problems;
        auto recording = _record(read.orders, report);
        co_await recording;
        for (const StoreOrder& order : read.orders) {
            newest = std::max(newest, order.updatedAt);
        }
        if (!read.next) {
            // The cursor moves only after the last page is recorded. If a page fails earlier, the
            // next sync starts from the old cursor and the orders already recorded come back as
            // seen before. With newest at 12:30 the last argument is 12:20, which is earlier than
            // the 12:25 a sync from 12:30 would read from.
            auto advancing = db.advanceSalesCursor(report.store.id, newest, newest - 2 * overlapMs);
            co_await advancing;
            co_return;
        }
        next = *read.next;
    }
    report.problems << QStringLiteral("more than %1 pages of orders; the cursor stays, so the "
                                      "next sync reads them again")
                           .arg(maxPages);
}

QCoro::Task<> SalesSync::_checkStock(StockCheck& check, SalesReport& report) {
    AppDatabase& db = _db;
    auto listing = db.productsToCheck(report.store.id, checksPerSync);
    const QList<LocalProduct> products = co_await listing;
    for (const LocalProduct& product : products) {
        auto asking = check.stockOf(product.sku);
        const StoreStock stock = co_await asking;
        if (stock.state == StoreStock::State::missing) {
            report.problems << QStringLiteral("%1 is not on the store any more").arg(product.sku);
        }
        // What left the store's stock since the catalogue's stock was sent there.
        const qint64 sold = stock.state == StoreStock::State::soldOut  ? product.stock
                            : stock.state == StoreStock::State::onSale ? product.stock - stock.stock
                                                                       : 0;
        if (sold > 0) {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            // The drop is recorded as an order with one line. The time in its id keeps a later
            // drop of the same product apart from this one, and the empty number makes saleNotice
            // choose the stock check wording.
            auto recording = _record({{.id = QStringLiteral("stock-%1-%2").arg(product.id).arg(now),
                                       .number = QString(),
                                       .state = StoreOrder::State::sold,
                                       .updatedAt = now,
                                       .lines = {{product.sku, sold}}}},
                                     report);
            co_await recording;
        }
        // Done for missing and unsold products too, so they don't hold the front of the queue. It
        // comes after the recording: if that throws, the product stays unmarked.
        auto marking = db.markChecked(report.store.id, product.id);
        co_await marking;
    }
}

} // namespace tessivane
