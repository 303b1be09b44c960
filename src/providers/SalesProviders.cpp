/*
 * Ties sales to the rest of the program: a sale recorded in the database ends in a catalogue
 * announcement and a woken publish queue. Sales arrive two ways. Store syncs come through the
 * watcher's storeSynced signal, whose handler also writes the log and posts notices; the
 * operator's own actions are awaited functions that write to the database first and then share one
 * announcing helper. The watcher must have its handlers connected before it starts.
 */
#include "providers/SalesProviders.h"

#include "providers/CatalogProviders.h"
#include "providers/DatabaseProviders.h"
#include "providers/L10nProvider.h"
#include "providers/LogProviders.h"
#include "providers/QueueProviders.h"
#include "providers/Registry.h"
#include "providers/SchedulerProviders.h"
#include "providers/SettingsProviders.h"

#include <QPointer>

namespace tessivane {

namespace {

// The product changed and has jobs to send: the screens hear of it and the queue wakes.
QCoro::Task<> announceSaleChange(Registry& registry, QString productId) {
    auto starting = registry.future(publishQueueProvider);
    const auto queue = co_await starting;
    queue->wake();
    // The catalogue is opened only after the wake, so a failure to open it does not hold back the
    // jobs already written.
    auto openingCatalog = registry.future(catalogServiceProvider);
    const auto catalog = co_await openingCatalog;
    catalog->announce({productId});
}

} // namespace

const Provider<std::shared_ptr<SaleNotices>> saleNoticesProvider{
    QStringLiteral("saleNoticesProvider"),
    [](Ref&) { return std::make_shared<SaleNotices>(); },
};

const AsyncProvider<std::shared_ptr<SalesWatcher>> salesWatcherProvider{
    QStringLiteral("salesWatcherProvider"),
    [](Ref& ref) -> QCoro::Task<std::shared_ptr<SalesWatcher>> {
        Registry& registry = ref.registry();
        const auto log = ref.watch(appLogProvider);
        const auto notices = ref.watch(saleNoticesProvider);
        const auto scheduler = ref.watch(schedulerProvider);
        auto opening = ref.watchFuture(databaseProvider);
        AppDatabase* db = co_await opening;
        auto openingCatalog = ref.watchFuture(catalogServiceProvider);
        const std::shared_ptr<CatalogService> catalog = co_await openingCatalog;
        auto startingQueue = ref.watchFuture(publishQueueProvider);
        const std::shared_ptr<PublishQueue> queue = co_await startingQueue;
        // Read through the registry and not watched: a saved setting then reaches the running
        // watcher through the handler below instead of rebuilding it.
        auto loading = registry.future(settingsProvider);
        const AppSettings settings = co_await loading;
        const auto watcher = std::make_shared<SalesWatcher>(*db, scheduler);
        SalesWatcher* raw = watcher.get();
        // Weak pointers, so the connection does not keep these two services alive; each is tested
        // before use. The log and the notices are captured as shared pointers and live as long as
        // the connection.
        const QPointer<CatalogService> announcer(catalog.get());
        const QPointer<PublishQueue> sender(queue.get());
        QObject::connect(raw, &SalesWatcher::storeSynced, raw,
                         [&registry, log, notices, announcer, sender](const SalesReport& report) {
                             // Read anew for each report, so a change of language shows from the
                             // next report on.
                             const L10n l10n = registry.read(l10nProvider);
                             const QStringList lines = reportLines(report, l10n);
                             // A quiet store leaves the log alone.
                             if (report.ordersRead > 0 || report.error || lines.size() > 1) {
                                 for (const QString& line : lines) {
                                     log->write(line.trimmed(), report.error.has_value());
                                 }
                             }
                             QStringList changed;
                             for (const OrderEffect::Sold& sold : report.sold) {
                                 // A product sold twice in one report is listed twice here and
                                 // gets two notices.
                                 changed << sold.product.id;
                                 notices->post(saleNotice(sold, report.store.label, l10n));
                             }
                             // An ambiguous SKU adds nothing to `changed`, so a report with only
                             // such lines posts notices but neither announces nor wakes the queue.
                             for (const QString& sku : report.ambiguousSkus) {
                                 notices->post(
                                     l10n.t(QStringLiteral("sync.ambiguous_sku"),
                                            {{QStringLiteral("store"), report.store.label},
                                             {QStringLiteral("sku"), sku}}));
                             }
                             if (!changed.isEmpty() && announcer) {
                                 announcer->announce(changed);
                             }
                             if (!changed.isEmpty() && sender) {
                                 sender->wake();
                             }
                         });
        // A new interval from the settings the operator saves.
        QObject::connect(&registry, &Registry::changed, raw, [&registry, raw](const QString& key) {
            if (key != settingsProvider.key) {
                return;
            }
            // Captures nothing: the coroutine can still be waiting when this handler has returned
            // and the lambda object is gone, so what it needs is passed as parameters, which its
            // frame keeps.
            auto loading = [](Registry& r, QPointer<SalesWatcher> w) -> QCoro::Task<> {
                auto loadingNext = r.future(settingsProvider);
                const AppSettings next = co_await loadingNext;
                // The watcher may have been destroyed while the settings were loading.
                if (w) {
                    w->setInterval(next.salesSyncMinutes);
                }
            };
            auto reading = loading(registry, raw);
        });
        // Started last, so the first sync's reports already find their handler.
        watcher->start(settings.salesSyncMinutes);
        co_return watcher;
    },
};

QCoro::Task<std::optional<OrderEffect::Sold>> sellAtDesk(Registry& registry, QString productId) {
    auto opening = registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto selling = db->recordDeskSale(productId);
    const std::optional<OrderEffect::Sold> sold = co_await selling;
    if (sold) {
        auto waking = announceSaleChange(registry, productId);
        // Awaited, so the caller gets the sale only once the queue is awake and the catalogue has
        // announced the product.
        co_await waking;
    }
    co_return sold;
}

QCoro::Task<std::optional<Relisted>> relistProduct(Registry& registry, QString productId) {
    auto opening = registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto relisting = db->relist(productId);
    const std::optional<Relisted> relisted = co_await relisting;
    // Without a relisted item nothing was changed, so nobody is told.
    if (relisted) {
        auto waking = announceSaleChange(registry, productId);
        co_await waking;
    }
    co_return relisted;
}

QCoro::Task<std::optional<OrderEffect::Sold>>
answerSaleQuestion(Registry& registry, qint64 questionId, QString productId) {
    auto opening = registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto answering = db->answerSaleQuestion(questionId, productId);
    const std::optional<OrderEffect::Sold> sold = co_await answering;
    // The pick list hears of the answer even when the sale was recorded before.
    auto waking = announceSaleChange(registry, productId);
    co_await waking;
    // Unlike in the two functions above, an empty result here still comes after an announcement.
    co_return sold;
}

QCoro::Task<> syncSalesNow(Registry& registry) {
    auto starting = registry.future(salesWatcherProvider);
    const auto watcher = co_await starting;
    // Returns without waiting for the stores; their results arrive through storeSynced.
    watcher->syncNow();
}

} // namespace tessivane
