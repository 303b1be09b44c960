#pragma once

#include "connectors/BuildConnector.h"
#include "data/SaleRows.h"
#include "data/StoreConnection.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace tessivane {

class AppDatabase;
class L10n;
class OrderFeed;
class StockCheck;

// What one store's sync found.
struct SalesReport {
    StoreConnection store = {};
    // Orders new or changed since they were last read.
    qint64 ordersRead = 0;
    QList<OrderEffect::Sold> sold = {};
    QList<Sale> cancelled = {};
    // Each "SKU (order number)" that matched no product, or several.
    QStringList unknownSkus = {};
    QStringList ambiguousSkus = {};
    // What the store's answers held that could not be read.
    QStringList problems = {};
    // Why the sync stopped before the end (the store's failure); the cursor stayed where it
    // was, so the next sync reads the same orders again and counts none twice.
    std::optional<std::exception_ptr> error = {};
};

// What the operator reads of one sale: where to find the item when it sold out ("Sold on Main
// Street, order #1043 — shelf A002", at the desk "Sold here — shelf A002"), else the stock left.
QString saleNotice(const OrderEffect::Sold& sold, const QString& storeLabel, const L10n& l10n);

// The report as the operator reads it: a summary, each sale's notice, what was taken back, the
// SKUs not found or found twice, what could not be read, and why the sync stopped.
QStringList reportLines(const SalesReport& report, const L10n& l10n);

// Reads a store's orders changed since its last whole sync and records each sale once: the
// product's stock goes down, a product with none left is sold and its other listings get "end"
// jobs, one with stock left gets "update" jobs for them. A store that lists no orders (the
// marketplace) is asked for its listings' stock instead: what left it is a sale.
class SalesSync {
public:
    // How far back each sync reads before the cursor, against the clocks of store and desk.
    static constexpr std::chrono::minutes overlap{5};
    // The most pages one sync reads (a bound on what a store may send, far above a shop's ten
    // minutes of orders).
    static constexpr int maxPages = 200;

    explicit SalesSync(AppDatabase& db, ConnectorFactory factory = buildConnector);

    // How many listings one sync asks a store without orders about (the marketplace), the
    // longest unchecked first.
    static constexpr qint64 checksPerSync = 50;

    QCoro::Task<SalesReport> syncStore(StoreConnection store);

private:
    // A page of orders (or a sale the stock showed) recorded and added to the report.
    QCoro::Task<> _record(QList<StoreOrder> orders, SalesReport& report);
    QCoro::Task<> _readOrders(OrderFeed& feed, SalesReport& report);
    QCoro::Task<> _checkStock(StockCheck& check, SalesReport& report);

    AppDatabase& _db;
    ConnectorFactory _factory;
};

} // namespace tessivane
