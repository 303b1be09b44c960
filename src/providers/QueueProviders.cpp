/*
 * Runs the publish queue as a registry entry and connects it with the catalogue service in both
 * directions. Jobs queued by the service wake the queue; the queue's steps go to the log and back
 * to the service, which announces the products concerned. The functions that add jobs wait for the
 * queue first and then for the service, so the wake connection exists before a job is written.
 * Retry and cancel go straight to the queue.
 */
#include "providers/QueueProviders.h"

#include "core/FormatApiError.h"
#include "core/LogCategories.h"
#include "providers/CatalogProviders.h"
#include "providers/DatabaseProviders.h"
#include "providers/L10nProvider.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "providers/SchedulerProviders.h"

#include <QDateTime>
#include <QPointer>

namespace tessivane {

// The values are filled for every kind, whether or not its message uses them. The time is in the
// computer's local zone.
QString queueEventText(const QueueEvent& event, const L10n& l10n) {
    const L10nParams values{
        {QStringLiteral("store"), event.storeLabel},
        {QStringLiteral("name"), event.productLabel},
        {QStringLiteral("id"), event.remoteId},
        {QStringLiteral("error"),
         event.message.isEmpty() ? QString() : formatApiError(event.message, l10n)},
        {QStringLiteral("time"),
         QDateTime::fromMSecsSinceEpoch(event.nextAttemptAt).toString(QStringLiteral("HH:mm:ss"))}};
    switch (event.kind) {
    case QueueEvent::Kind::waiting:
        // Only a job with both a next attempt time and an error reads as a retry: a time of 0, or
        // a time without a message, gives the plain waiting text.
        return l10n.t(event.nextAttemptAt > 0 && !event.message.isEmpty()
                          ? QStringLiteral("queue.waiting_retry")
                          : QStringLiteral("queue.waiting"),
                      values);
    case QueueEvent::Kind::sending:
        return l10n.t(QStringLiteral("queue.sending"), values);
    case QueueEvent::Kind::listed:
        // A warning of the store's answer (a category it lacks) follows the listing.
        return l10n.t(event.message.isEmpty() ? QStringLiteral("queue.listed")
                                              : QStringLiteral("queue.listed_warning"),
                      values);
    case QueueEvent::Kind::ended:
        return l10n.t(QStringLiteral("queue.ended"), values);
    case QueueEvent::Kind::failed:
        return l10n.t(QStringLiteral("queue.failed"), values);
    case QueueEvent::Kind::paused:
        return l10n.t(QStringLiteral("queue.paused"), values);
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new kind is not handled.
    return {};
}

const AsyncProvider<std::shared_ptr<PublishQueue>> publishQueueProvider{
    QStringLiteral("publishQueueProvider"),
    [](Ref& ref) -> QCoro::Task<std::shared_ptr<PublishQueue>> {
        // The event handler below captures the registry because it runs long after the build, when
        // the Ref no longer exists.
        Registry& registry = ref.registry();
        const auto log = ref.watch(appLogProvider);
        const auto scheduler = ref.watch(schedulerProvider);
        auto opening = ref.watchFuture(databaseProvider);
        AppDatabase* db = co_await opening;
        // The Ref is still valid after the first wait, because the registry's starting coroutine
        // holds it until this build ends.
        auto openingCatalog = ref.watchFuture(catalogServiceProvider);
        const std::shared_ptr<CatalogService> catalog = co_await openingCatalog;
        const auto queue =
            std::make_shared<PublishQueue>(*db, scheduler, registry.read(l10nProvider));
        PublishQueue* raw = queue.get();
        // A guarded pointer, so the handlers do not keep a replaced service alive and skip the
        // announcement once it is gone.
        const QPointer<CatalogService> announcer(catalog.get());
        // With the queue as the receiver, this connection and the two below end when the queue is
        // destroyed.
        QObject::connect(catalog.get(), &CatalogService::jobsQueued, raw, &PublishQueue::wake);
        // The log line in the language of the moment, not the one of the queue's start.
        QObject::connect(raw, &PublishQueue::jobEvent, raw,
                         [&registry, log, announcer](const QueueEvent& e) {
                             const bool bad = e.kind == QueueEvent::Kind::failed ||
                                              e.kind == QueueEvent::Kind::paused;
                             log->write(queueEventText(e, registry.read(l10nProvider)), bad);
                             if (announcer) {
                                 announcer->announce({e.productId});
                             }
                         });
        // Job changes that are not a step of sending have no log line; they only let the service
        // announce the products.
        QObject::connect(raw, &PublishQueue::jobsChanged, raw, [announcer](const QStringList& ids) {
            if (announcer) {
                announcer->announce(ids);
            }
        });
        // Started after the connections are made, so no early step misses the log or the screens.
        queue->start();
        co_return queue;
    },
};

namespace {

// The registry's catalogue service, once the queue that sends what it queues has started.
QCoro::Task<std::shared_ptr<CatalogService>> queueingCatalog(Registry& registry) {
    // Only the start matters here; the queue itself stays in the registry. If it cannot start, the
    // exception leaves this function and nothing is queued.
    auto starting = registry.future(publishQueueProvider);
    co_await starting;
    auto opening = registry.future(catalogServiceProvider);
    co_return co_await opening;
}

} // namespace

// The draft, policy and options are taken by value, since they must outlive the wait for the queue
// and the catalogue.
QCoro::Task<QueuedProduct> saveAndQueueDraft(Registry& registry, ProductDraft draft,
                                             SavePolicy policy, PublishOptions options) {
    auto opening = queueingCatalog(registry);
    const auto catalog = co_await opening;
    auto saving = catalog->saveAndQueue(std::move(draft), policy, std::move(options));
    co_return co_await saving;
}

QCoro::Task<qint64> queueProducts(Registry& registry, QStringList productIds, bool includeVideo,
                                  QStringList storeIds) {
    auto opening = queueingCatalog(registry);
    const auto catalog = co_await opening;
    auto queueing = catalog->queueMany(std::move(productIds), includeVideo, std::move(storeIds));
    co_return co_await queueing;
}

// Reading the entry starts the queue if it was not running yet. The local shared pointer keeps it
// alive until the retry completes, even if the entry is thrown away meanwhile.
QCoro::Task<qint64> retryJobs(Registry& registry, QList<qint64> jobIds) {
    auto starting = registry.future(publishQueueProvider);
    const auto queue = co_await starting;
    auto retrying = queue->retry(std::move(jobIds));
    co_return co_await retrying;
}

QCoro::Task<qint64> cancelJobs(Registry& registry, QList<qint64> jobIds) {
    auto starting = registry.future(publishQueueProvider);
    const auto queue = co_await starting;
    auto cancelling = queue->cancel(std::move(jobIds));
    co_return co_await cancelling;
}

QCoro::Task<> followQueue(QObject* context, Registry& registry,
                          std::function<void(const QueueEvent&)> onEvent) {
    // The guard is set before the wait, so a screen closed while the queue starts is not connected
    // afterwards.
    const QPointer<QObject> alive(context);
    try {
        auto starting = registry.future(publishQueueProvider);
        const auto queue = co_await starting;
        if (alive) {
            // Steps that happened before this connection are not delivered again, so a screen must
            // read the present state of the jobs by other means.
            QObject::connect(queue.get(), &PublishQueue::jobEvent, context, std::move(onEvent));
        }
    } catch (const std::exception& error) {
        qCWarning(lcPublish) << "A screen does not follow the publish queue:" << error.what();
    }
}

} // namespace tessivane
