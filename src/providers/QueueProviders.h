#pragma once

#include "providers/Provider.h"
#include "services/CatalogService.h"
#include "services/PublishQueue.h"

#include <functional>
#include <memory>

namespace tessivane {

class Registry;

// The window's publish queue on the opened catalogue, started when first read: it sends the
// catalogue's jobs while the program runs. Each step is a line of the application log (a
// failure or a refused login at error level), and the catalogue service announces the product,
// so the screens show its listings as they stand.
extern const AsyncProvider<std::shared_ptr<PublishQueue>> publishQueueProvider;

// What the queue's step says to the operator: the store, the product and what became of it.
QString queueEventText(const QueueEvent& event, const L10n& l10n);

// CatalogService::saveAndQueue on the registry's catalogue; the queue is woken.
QCoro::Task<QueuedProduct> saveAndQueueDraft(Registry& registry, ProductDraft draft,
                                             SavePolicy policy, PublishOptions options = {});
// CatalogService::queueMany on the registry's catalogue; the queue is woken.
QCoro::Task<qint64> queueProducts(Registry& registry, QStringList productIds, bool includeVideo,
                                  QStringList storeIds);
// PublishQueue::retry and PublishQueue::cancel of the registry's queue.
QCoro::Task<qint64> retryJobs(Registry& registry, QList<qint64> jobIds);
QCoro::Task<qint64> cancelJobs(Registry& registry, QList<qint64> jobIds);

// Hands `onEvent` every step of the queue while `context` lives. A catalogue that cannot be
// opened is only a line of the developer log.
QCoro::Task<> followQueue(QObject* context, Registry& registry,
                          std::function<void(const QueueEvent& event)> onEvent);

} // namespace tessivane
