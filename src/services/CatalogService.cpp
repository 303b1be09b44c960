/*
 * Saves, publishes, queues and deletes products, and announces the ids that changed. The three
 * saving methods share _write, which settles status, remote id and creation time by policy and
 * hands product, media, listing and jobs to the database in one call. Sending to a store goes
 * through _publisher, while queueing only stores jobs. The public coroutines hold a QPointer to
 * the service and check it before emitting, because the service may be destroyed while they are
 * suspended. On a server's catalogue the constructor also passes catalogChanged on to the other
 * desks, except while _relaying is set.
 */
#include "services/CatalogService.h"

#include "data/AppDatabase.h"

#include <QDateTime>
#include <QPointer>

namespace tessivane {

CatalogService::CatalogService(AppDatabase& db, ConnectorFactory connectors,
                               std::function<void(const QString&)> onWarning, QObject* parent)
    : QObject(parent)
    , _db(db)
    , _publisher(db, std::move(connectors), std::move(onWarning)) {
    // The service listens to its own signal, so an emit from any method here, announce() included,
    // reaches tellChanged without that method knowing of it. The task is not awaited: the emit
    // returns without waiting for the telling to finish.
    if (_db.onServer()) {
        connect(this, &CatalogService::catalogChanged, this, [this](const QStringList& ids) {
            if (!_relaying) {
                auto telling = _db.tellChanged(ids);
            }
        });
    }
}

void CatalogService::heardFromElsewhere(const QStringList& productIds) {
    // The flag works because sender and receiver are the same object: on the service's own thread
    // the connected lambda runs inside the emit, before the flag is cleared. Over a queued
    // connection the lambda would find it false and tell the change onwards again.
    _relaying = true;
    emit catalogChanged(productIds);
    _relaying = false;
}

namespace {

// A job for each store (the catalogue makes it a create or an update as it writes it; both ask
// the store first, so either lists once).
QList<PublishJob> jobsFor(const QString& productId, const QStringList& storeIds, bool includeVideo,
                          qint64 now) {
    QList<PublishJob> jobs;
    for (const QString& storeId : storeIds) {
        jobs.append({.productId = productId,
                     .storeConnectionId = storeId,
                     .action = JobAction::create,
                     .includeVideo = includeVideo,
                     .nextAttemptAt = now,
                     .createdAt = now,
                     .updatedAt = now});
    }
    return jobs;
}

} // namespace

// Starts from the draft with status "ready" and all media rows replaced, which is the whole answer
// for replaceWithDraft. Only keepStoredListing reads the stored row first and overrides these
// values.
QCoro::Task<StoredProduct> CatalogService::_write(ProductDraft draft, SavePolicy policy,
                                                  QList<PublishJob> jobs) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    LocalProduct product = draft.toProduct(now).copyWith({.status = ProductStatus::ready});
    MediaRows rows = MediaRows::replaceAll;
    if (policy == SavePolicy::keepStoredListing) {
        auto reading = _db.getProduct(draft.id);
        const std::optional<LocalProduct> existing = co_await reading;
        const bool published = draft.status == ProductStatus::published ||
                               (existing && existing->status == ProductStatus::published);
        // An edit of a sold item leaves it sold: listing it again is the operator's own step.
        const bool sold = existing && existing->status == ProductStatus::sold;
        // Sold outranks published, and published outranks ready: a stored sold row stays sold even
        // if the draft says published, and a stored published row stays published under a ready
        // draft. With no stored row the remote id is empty and the creation time is now.
        product = product.copyWith({.status = sold        ? ProductStatus::sold
                                              : published ? ProductStatus::published
                                                          : ProductStatus::ready,
                                    .remoteId = existing ? existing->remoteId : QString(),
                                    .createdAt = existing ? existing->createdAt : now});
        rows = MediaRows::upsertGiven;
    }
    std::optional<Listing> adopted = draft.remoteListing;
    if (adopted) {
        // The listing has to name the product saved here, whatever product id it arrived with.
        adopted->productId = product.id;
    }
    auto saving = _db.saveProduct(product, draft.media, rows, adopted, std::move(jobs));
    // The version is known only once the save returns, so it is copied into the product handed
    // back.
    product.version = co_await saving;
    co_return StoredProduct{.product = product, .media = draft.media};
}

QCoro::Task<StoredProduct> CatalogService::save(ProductDraft draft, SavePolicy policy) {
    const QPointer<CatalogService> self(this);
    auto writing = _write(std::move(draft), policy);
    StoredProduct stored = co_await writing;
    // A failed write leaves by exception before this point, so a save that did not happen is not
    // announced.
    if (self) {
        emit catalogChanged({stored.product.id});
    }
    co_return stored;
}

QCoro::Task<PublishedProduct> CatalogService::saveAndPublish(ProductDraft draft, SavePolicy policy,
                                                             L10n l10n, PublishOptions options) {
    const QPointer<CatalogService> self(this);
    // The refusal and the fallback stores are both read before the draft is moved into _write;
    // after the move its contents can't be relied on.
    const std::optional<QString> problem = draft.publishProblem();
    if (options.storeIds.isEmpty()) {
        options.storeIds = draft.storeIds;
    }
    auto writing = _write(std::move(draft), policy);
    const StoredProduct stored = co_await writing;
    // A draft the form's rule refuses is saved but never sent.
    PublishedProduct published{.result = {.success = false, .error = problem},
                               .product = stored.product,
                               .media = stored.media};
    // The exception is kept rather than passed straight on, so that the completed save is still
    // announced before the caller sees the failure.
    std::exception_ptr failure;
    if (!problem) {
        try {
            auto publishing =
                _publisher.publishStored(stored.product, stored.media, l10n, std::move(options));
            published = co_await publishing;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The save happened whatever the store said.
    if (self) {
        emit catalogChanged({stored.product.id});
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return published;
}

QCoro::Task<QueuedProduct> CatalogService::saveAndQueue(ProductDraft draft, SavePolicy policy,
                                                        PublishOptions options) {
    const QPointer<CatalogService> self(this);
    const std::optional<QString> problem = draft.publishProblem();
    // A refused draft gets an empty store list, which gives no jobs and no jobsQueued signal, yet
    // the save below still runs.
    const QStringList storeIds =
        problem ? QStringList()
                : distinctStores(options.storeIds.isEmpty() ? draft.storeIds : options.storeIds);
    const QList<PublishJob> jobs =
        jobsFor(draft.id, storeIds, options.includeVideo, QDateTime::currentMSecsSinceEpoch());
    // The jobs are copied into _write, not moved, because the list is checked again after the
    // save.
    auto writing = _write(std::move(draft), policy, jobs);
    const StoredProduct stored = co_await writing;
    if (self) {
        emit catalogChanged({stored.product.id});
        if (!jobs.isEmpty()) {
            emit jobsQueued({stored.product.id});
        }
    }
    co_return QueuedProduct{
        .product = stored.product, .media = stored.media, .problem = problem, .storeIds = storeIds};
}

// The result counts jobs, not products: three products on two chosen stores give 6. With no store
// chosen, three products of which one has no store of its own give 2.
QCoro::Task<qint64> CatalogService::queueMany(QStringList productIds, bool includeVideo,
                                              QStringList storeIds) {
    const QPointer<CatalogService> self(this);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QStringList chosen = distinctStores(storeIds);
    QList<PublishJob> jobs;
    QStringList queued;
    for (const QString& id : std::as_const(productIds)) {
        QStringList targets = chosen;
        if (targets.isEmpty()) {
            auto reading = _db.getProduct(id);
            const std::optional<LocalProduct> product = co_await reading;
            if (product && product->storeConnectionId && !product->storeConnectionId->isEmpty()) {
                targets << *product->storeConnectionId;
            }
        }
        // A product that is gone or has no store of its own is passed over silently and left out
        // of both signals.
        if (targets.isEmpty()) {
            continue;
        }
        jobs << jobsFor(id, targets, includeVideo, now);
        queued << id;
    }
    auto queueing = _db.enqueueJobs(jobs);
    co_await queueing;
    if (self && !queued.isEmpty()) {
        emit jobsQueued(queued);
        emit catalogChanged(queued);
    }
    co_return static_cast<qint64>(jobs.size());
}

QCoro::Task<BatchPublishResult>
CatalogService::publishMany(QStringList productIds, bool includeVideo, L10n l10n,
                            std::function<void(int, int, const QString&)> onProgress,
                            QStringList storeIds) {
    const QPointer<CatalogService> self(this);
    std::exception_ptr failure;
    std::optional<BatchPublishResult> batch;
    try {
        // The product ids are copied here because the announcement after the await still needs
        // them.
        auto publishing = _publisher.publishMany(productIds, includeVideo, l10n,
                                                 std::move(onProgress), std::move(storeIds));
        batch = co_await publishing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        // All the given ids are announced even after a failure, since some products may have been
        // sent before it.
        emit catalogChanged(productIds);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    // With no failure held, the await has completed and filled the optional, so it can be
    // dereferenced.
    co_return static_cast<const BatchPublishResult&>(*batch);
}

QCoro::Task<QList<StorePublish>> CatalogService::endListings(QString productId,
                                                             QStringList storeIds) {
    const QPointer<CatalogService> self(this);
    QList<StorePublish> parts;
    std::exception_ptr failure;
    try {
        // The first exception ends the loop: if the second of three stores throws, the third is
        // not asked, and the caller gets the exception instead of the first store's result.
        for (const QString& storeId : std::as_const(storeIds)) {
            auto ending = _publisher.endListing(productId, storeId);
            parts.append(co_await ending);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        emit catalogChanged({productId});
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return parts;
}

QCoro::Task<> CatalogService::deleteProduct(QString id) {
    const QPointer<CatalogService> self(this);
    auto deleting = _db.deleteProduct(id);
    co_await deleting;
    if (self) {
        emit catalogChanged({id});
    }
}

} // namespace tessivane
