#pragma once

#include "providers/Provider.h"
#include "services/SaleNotices.h"
#include "services/SalesWatcher.h"

#include <memory>
#include <optional>

namespace tessivane {

class Registry;

// The sales notices of this run (the shell shows them over every page).
extern const Provider<std::shared_ptr<SaleNotices>> saleNoticesProvider;

// The window's sales watcher on the opened catalogue, started when first read: every store at
// start, then every "tv_sales_sync_minutes" (0: only on Sync now). Each report is lines of the
// application log (a sale as the notice that names the shelf, a stopped sync at error level);
// each sale and each order line that asks which product it sold is also a sales notice;
// the catalogue service announces the products it changed, and the publish queue is woken for
// the jobs it wrote.
extern const AsyncProvider<std::shared_ptr<SalesWatcher>> salesWatcherProvider;

// One piece of the product sold at the desk (AppDatabase::recordDeskSale): the catalogue
// announces it and the queue is woken for the listings it ends or updates. None when no stock
// is left to sell.
QCoro::Task<std::optional<OrderEffect::Sold>> sellAtDesk(Registry& registry, QString productId);

// Lists again an item whose sale was taken back (AppDatabase::relist), announced, the queue
// woken for its update jobs. None when no such sale waits.
QCoro::Task<std::optional<Relisted>> relistProduct(Registry& registry, QString productId);

// The operator's answer to an order line whose SKU several products share
// (AppDatabase::answerSaleQuestion), announced, the queue woken for the jobs it wrote.
QCoro::Task<std::optional<OrderEffect::Sold>>
answerSaleQuestion(Registry& registry, qint64 questionId, QString productId);

// "Sync now": every store's sales now.
QCoro::Task<> syncSalesNow(Registry& registry);

} // namespace tessivane
