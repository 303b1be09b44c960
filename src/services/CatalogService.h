#pragma once

#include "connectors/BuildConnector.h"
#include "core/L10n.h"
#include "data/PublishJob.h"
#include "services/ProductDraft.h"
#include "services/PublishService.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace tessivane {

class AppDatabase;

// How a form's product is written to the catalogue.
enum class SavePolicy {
    // The workstation's: the draft as it stands (status "ready", its own remote id and
    // creation time); the product's media rows become exactly the draft's. A listing the
    // draft brought from a store (ProductDraft::remoteListing) is written beside it unless the
    // catalogue has one on that store.
    replaceWithDraft,
    // The product page's: the stored row keeps its creation time and remote id and a published
    // product stays published (any other becomes "ready"); the draft's media rows are written
    // over rows of the same id, other rows stay.
    keepStoredListing,
};

// A product as the catalogue holds it after a save.
struct StoredProduct {
    LocalProduct product;
    QList<LocalMedia> media;
};

// What a save that queues the product's publish wrote.
struct QueuedProduct {
    LocalProduct product;
    QList<LocalMedia> media;
    // The form's rule refused the product for publishing: saved, nothing queued.
    std::optional<QString> problem;
    // The stores a job was queued for, in the operator's order.
    QStringList storeIds;
};

// The one home of a product's way into the catalogue and out to a store: saving a form's
// draft under a policy, saving and publishing it, publishing batches, deleting. Every change
// is announced once by `catalogChanged`, which the screens listen to; on a server's catalogue
// the other desks are told too (AppDatabase::tellChanged).
class CatalogService : public QObject {
    Q_OBJECT
public:
    // `onWarning` receives every warning of a store's answer.
    explicit CatalogService(AppDatabase& db, ConnectorFactory connectors = buildConnector,
                            std::function<void(const QString& warning)> onWarning = {},
                            QObject* parent = nullptr);

    AppDatabase& database() const { return _db; }

    // Writes the product and its media in one transaction.
    QCoro::Task<StoredProduct> save(ProductDraft draft, SavePolicy policy);
    // Saves once, then publishes what was saved through the publish service (which refuses a
    // product that cannot be published, see ProductDraft::publishProblem) and returns what
    // the catalogue holds afterwards: status, remote id and the media's remote addresses.
    QCoro::Task<PublishedProduct> saveAndPublish(ProductDraft draft, SavePolicy policy, L10n l10n,
                                                 PublishOptions options = {});
    // Saves the draft and, in the same transaction, queues a job for each chosen store (the
    // publish queue sends them); a draft the form's rule refuses is saved and not queued.
    QCoro::Task<QueuedProduct> saveAndQueue(ProductDraft draft, SavePolicy policy,
                                            PublishOptions options = {});
    // Queues a job for each product on each store (its own store when none is given); gives
    // how many were queued.
    QCoro::Task<qint64> queueMany(QStringList productIds, bool includeVideo, QStringList storeIds);
    // PublishService::publishMany, announced once at its end.
    QCoro::Task<BatchPublishResult>
    publishMany(QStringList productIds, bool includeVideo, L10n l10n,
                std::function<void(int index, int total, const QString& label)> onProgress,
                QStringList storeIds);
    // PublishService::endListing for each store, one after another, announced once.
    QCoro::Task<QList<StorePublish>> endListings(QString productId, QStringList storeIds);
    // Removes the product, its media rows and its listings (the files stay).
    QCoro::Task<> deleteProduct(QString id);
    // These products changed elsewhere (the publish queue sent them): catalogChanged.
    void announce(const QStringList& productIds) { emit catalogChanged(productIds); }
    // Another desk on the catalogue's server changed these products: catalogChanged, without
    // telling the other desks again.
    void heardFromElsewhere(const QStringList& productIds);

signals:
    // The products with these ids were saved, published or deleted.
    void catalogChanged(const QStringList& productIds);
    // Publish jobs were queued for these products.
    void jobsQueued(const QStringList& productIds);

private:
    QCoro::Task<StoredProduct> _write(ProductDraft draft, SavePolicy policy,
                                      QList<PublishJob> jobs = {});

    AppDatabase& _db;
    PublishService _publisher;
    // While a change heard from another desk is announced, which is not told again.
    bool _relaying = false;
};

} // namespace tessivane
