#pragma once

#include "connectors/BuildConnector.h"
#include "connectors/StoreConnector.h"
#include "core/L10n.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tessivane {

class AppDatabase;

// One product of a batch as the operator reads it.
struct BatchPublishItemResult {
    // The product's title, or its id when the title is blank or the product is missing.
    QString label;
    bool success = false;
    // Not sent: it failed validation or was missing.
    bool skipped = false;
    // The validation code or the publish error.
    std::optional<QString> message = std::nullopt;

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
    // The target store; none means the product's own store.
    std::optional<QString> storeId = std::nullopt;
    bool includeVideo = false;
    // Receives a fraction from 0 to 1 and a localised text.
    std::function<void(double fraction, const QString& text)> onProgress = {};
};

// A product after a publish: the store's answer and what the catalogue holds now (status,
// remote id, last error, the media with their remote addresses).
struct PublishedProduct {
    PublishResult result;
    LocalProduct product;
    QList<LocalMedia> media;
    // The publish rule refused it (`result.error` says why): nothing was sent or written.
    bool refused = false;
};

// Takes products of the catalogue to a store and records the outcome: status, remote id,
// media URLs, last error and a publish-log row. One product at a time.
class PublishService {
public:
    // `onWarning` receives every warning of a store's answer (for the application log).
    explicit PublishService(AppDatabase& db, ConnectorFactory connectors = buildConnector,
                            std::function<void(const QString& warning)> onWarning = {});

    // Reads the product and its media, then publishStored.
    QCoro::Task<PublishResult> publish(QString productId, L10n l10n, PublishOptions options = {});
    // Publishes a product as the catalogue holds it (nothing is read back) and records the
    // outcome in one write. A product the publish rule refuses for the target store
    // (services/PublishRule) is refused with that code and nothing is written.
    QCoro::Task<PublishedProduct> publishStored(LocalProduct product, QList<LocalMedia> media,
                                                L10n l10n, PublishOptions options = {});
    // Publishes the products one after another; `onProgress(index, total, label)` runs before
    // each and once at the end with (total, total, ""). A failure never stops the batch.
    QCoro::Task<BatchPublishResult>
    publishMany(QStringList productIds, bool includeVideo, L10n l10n,
                std::function<void(int index, int total, const QString& label)> onProgress,
                std::optional<QString> storeId);

private:
    AppDatabase& _db;
    ConnectorFactory _connectors;
    std::function<void(const QString&)> _onWarning;
};

} // namespace tessivane
