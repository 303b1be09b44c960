#pragma once

#include "providers/Provider.h"
#include "services/SalesWatcher.h"

#include <memory>
#include <optional>

namespace tessivane {

class Registry;

// The window's sales watcher on the opened catalogue, started when first read: every store at
// start, then every "tv_sales_sync_minutes" (0: only on Sync now). Each report is lines of the
// application log (a sale as the notice that names the shelf, a stopped sync at error level);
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

// "Sync now": every store's sales now.
QCoro::Task<> syncSalesNow(Registry& registry);

} // namespace tessivane
