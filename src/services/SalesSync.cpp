#include "services/SalesSync.h"

#include "connectors/OrderFeed.h"
#include "core/L10n.h"
#include "data/AppDatabase.h"

#include <QDateTime>

namespace tessivane {

QString saleNotice(const OrderEffect::Sold& sold, const QString& storeLabel, const L10n& l10n) {
    const LocalProduct& product = sold.product;
    // A sale at the desk has no store and no order.
    const QString family = sold.sale.storeConnectionId.isEmpty() ? QStringLiteral("sold_here.")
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

SalesSync::SalesSync(AppDatabase& db, ConnectorFactory factory)
    : _db(db)
    , _factory(std::move(factory)) {}

QCoro::Task<SalesReport> SalesSync::syncStore(StoreConnection store) {
    SalesReport report{.store = store};
    std::unique_ptr<StoreConnector> connector;
    try {
        connector = _factory(store);
    } catch (...) {
        report.error = std::current_exception();
        co_return report;
    }
    auto* feed = dynamic_cast<OrderFeed*>(connector.get());
    if (!feed) {
        report.unsupported = true;
        co_return report;
    }
    AppDatabase& db = _db;
    auto reading = db.salesCursor(store.id);
    // A store never synced brings the orders since it was added.
    const qint64 cursor = (co_await reading).value_or(store.createdAt);
    const qint64 since = cursor - std::chrono::milliseconds(overlap).count();
    qint64 newest = cursor;
    QString next;
    try {
        for (int page = 0; page < maxPages; ++page) {
            auto asking = feed->ordersPage(since, next);
            const OrderPage read = co_await asking;
            report.problems << read.problems;
            for (const StoreOrder& order : read.orders) {
                auto recording = db.recordOrder(store.id, order);
                const OrderEffect effect = co_await recording;
                newest = std::max(newest, order.updatedAt);
                if (effect.seenBefore) {
                    continue;
                }
                ++report.ordersRead;
                report.sold << effect.sold;
                report.cancelled << effect.cancelled;
                for (const QString& sku : effect.unknownSkus) {
                    report.unknownSkus << QStringLiteral("%1 (%2)").arg(sku, order.number);
                }
                for (const QString& sku : effect.ambiguousSkus) {
                    report.ambiguousSkus << QStringLiteral("%1 (%2)").arg(sku, order.number);
                }
            }
            if (!read.next) {
                auto advancing = db.advanceSalesCursor(
                    store.id, newest, newest - std::chrono::milliseconds(overlap).count() * 2);
                co_await advancing;
                co_return report;
            }
            next = *read.next;
        }
        report.problems << QStringLiteral("more than %1 pages of orders; the cursor stays, so the "
                                          "next sync reads them again")
                               .arg(maxPages);
    } catch (...) {
        report.error = std::current_exception();
    }
    co_return report;
}

} // namespace tessivane
