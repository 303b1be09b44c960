#pragma once

#include "connectors/BuildConnector.h"
#include "connectors/StoreConnector.h"
#include "core/L10n.h"
#include "data/Listing.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tessivane {

class AppDatabase;

// One store's part of a publish or of ending a listing.
struct StorePublish {
    QString storeId;
    // The store's label; its id when the store is gone.
    QString storeLabel;
    PublishResult result;
    // The publish rule refused the product for this store (`result.error` says why): nothing
    // was sent or written.
    bool refused = false;

    bool operator==(const StorePublish&) const = default;
};

// One product of a batch as the operator reads it.
struct BatchPublishItemResult {
    // The product's title, or its id when the title is blank or the product is missing.
    QString label;
    // Every store took it.
    bool success = false;
    // Not sent: it failed validation (for every store) or was missing.
    bool skipped = false;
    // The validation code or the first store's error.
    std::optional<QString> message = std::nullopt;
    // Each store's part, in the order the stores were chosen.
    QList<StorePublish> stores = {};

    bool operator==(const BatchPublishItemResult&) const = default;
};

struct BatchPublishResult {
    QList<BatchPublishItemResult> items;

    int successCount() const;
    int failedCount() const;
    int skippedCount() const;
};

// Named options of PublishService::publish.
struct PublishOptions {
    // The stores to publish to, in the operator's order; none means the product's own store.
    QStringList storeIds = {};
    bool includeVideo = false;
    // One job of the publish queue: the product's own columns (store, remote id, status) follow
    // only the product's own store (or the store of a product that has none).
    bool queued = false;
    // Receives a fraction from 0 to 1 and a localised text.
    std::function<void(double fraction, const QString& text)> onProgress = {};
};

// A product after a publish: each store's answer and what the catalogue holds now (status,
// the mirror of the first store's remote id, the media with their newest remote addresses, the
// listings).
struct PublishedProduct {
    // Every store together: a success when every store took it, else the first failure's
    // error (or refusal); the first store's remote id.
    PublishResult result;
    LocalProduct product;
    QList<LocalMedia> media;
    // The publish rule refused it for every store: nothing was sent or written.
    bool refused = false;
    QList<StorePublish> stores = {};
    // The product's listings afterwards, newest change first.
    QList<Listing> listings = {};
};

// Takes products of the catalogue to stores and records the outcome per store: the listing
// (remote id, status, error, the store's media addresses), the product's mirror of it and a
// publish-log row. A create first asks the store for the SKU, and an update the store answers
// "not found" looks again, so a lost answer or a listing deleted in the shop never makes a
// second product. One product and one store at a time.
class PublishService {
public:
    // `onWarning` receives every warning of a store's answer (for the application log).
    explicit PublishService(AppDatabase& db, ConnectorFactory connectors = buildConnector,
                            std::function<void(const QString& warning)> onWarning = {});

    // Reads the product and its media, then publishStored.
    QCoro::Task<PublishResult> publish(QString productId, L10n l10n, PublishOptions options = {});
    // Publishes a product as the catalogue holds it (nothing is read back) to each store, one
    // after another, recording each store's outcome in one write. A store for which the publish
    // rule (services/PublishRule) refuses the product is refused with that code and nothing is
    // written for it.
    QCoro::Task<PublishedProduct> publishStored(LocalProduct product, QList<LocalMedia> media,
                                                L10n l10n, PublishOptions options = {});
    // Publishes the products one after another; `onProgress(index, total, label)` runs before
    // each and once at the end with (total, total, ""). A failure never stops the batch.
    QCoro::Task<BatchPublishResult>
    publishMany(QStringList productIds, bool includeVideo, L10n l10n,
                std::function<void(int index, int total, const QString& label)> onProgress,
                QStringList storeIds);
    // Takes the product off sale on that store and records the listing as ended (the store's
    // product is kept). A listing the store no longer has counts as ended; a failure keeps the
    // listing as it was, with the error.
    QCoro::Task<StorePublish> endListing(QString productId, QString storeId);

private:
    // One store's send and its record.
    struct SentToStore {
        StorePublish part;
        // As written: the product's mirror and the media with their newest addresses.
        LocalProduct product;
        QList<LocalMedia> media;
    };
    // How one store's send stands in the publish: whether the product's own columns follow
    // this store (the first chosen), and whether a store before it did not take the product.
    struct Turn {
        bool primary = false;
        bool earlierFailed = false;
        // Whether the product's status and error follow this store's answer.
        bool statusFollows = true;
    };
    // `report` takes a fraction of this store's share of the progress and a message key.
    QCoro::Task<SentToStore> _publishOne(LocalProduct product, QList<LocalMedia> media,
                                         StoreConnection store, std::optional<Listing> listing,
                                         bool includeVideo, Turn turn,
                                         std::function<void(double, const char*)> report);

    AppDatabase& _db;
    ConnectorFactory _connectors;
    std::function<void(const QString&)> _onWarning;
};

} // namespace tessivane
