/*
 * Takes a stored product and its media to a store connector and writes the answer back to the
 * catalogue. publish and publishMany both read the product and media by id and hand copies to
 * publishStored, which picks the target store, asks the publish rule, holds back videos, sends and
 * records. Sending comes before recording, so the row written carries the status and remote id
 * that follow from the store's answer. The coroutines use the service's members across their
 * waits, so the service and the database it refers to must outlive a running task.
 */
#include "services/PublishService.h"

#include "core/LogCategories.h"
#include "data/AppDatabase.h"
#include "services/PublishRule.h"

#include <QDateTime>

#include <algorithm>
#include <functional>

namespace tessivane {

// Success, failure and skip split the items without overlap, so the three counts add up to
// items.size(); a skipped item is left out of the other two whatever its success flag says.
int BatchPublishResult::successCount() const {
    return static_cast<int>(std::count_if(items.begin(), items.end(),
                                          [](const auto& i) { return i.success && !i.skipped; }));
}

int BatchPublishResult::failedCount() const {
    return static_cast<int>(std::count_if(items.begin(), items.end(),
                                          [](const auto& i) { return !i.success && !i.skipped; }));
}

int BatchPublishResult::skippedCount() const {
    return static_cast<int>(
        std::count_if(items.begin(), items.end(), [](const auto& i) { return i.skipped; }));
}

PublishService::PublishService(AppDatabase& db, ConnectorFactory connectors,
                               std::function<void(const QString&)> onWarning)
    : _db(db)
    , _connectors(std::move(connectors))
    , _onWarning(std::move(onWarning)) {}

QCoro::Task<PublishResult> PublishService::publish(QString productId, L10n l10n,
                                                   PublishOptions options) {
    auto reading = _db.getProduct(productId);
    const std::optional<LocalProduct> product = co_await reading;
    if (!product) {
        co_return PublishResult{.success = false, .error = QStringLiteral("product_not_found")};
    }
    auto readingMedia = _db.listMedia(productId);
    const QList<LocalMedia> media = co_await readingMedia;
    auto publishing = publishStored(*product, media, std::move(l10n), std::move(options));
    const PublishedProduct published = co_await publishing;
    co_return published.result;
}

QCoro::Task<PublishedProduct> PublishService::publishStored(LocalProduct product,
                                                            QList<LocalMedia> media, L10n l10n,
                                                            PublishOptions options) {
    const auto report = [&](double fraction, const char* key) {
        if (options.onProgress) {
            options.onProgress(std::clamp(fraction, 0.0, 1.0), l10n.t(QString::fromLatin1(key)));
        }
    };
    // Captures by reference, so it returns the product as it stands at the call: after the move
    // below, that is the moved one. byRule becomes `refused`, which publishMany counts as skipped;
    // the other refusals count as failed.
    const auto refused = [&](const QString& code, bool byRule = false) {
        return PublishedProduct{.result = {.success = false, .error = code},
                                .product = product,
                                .media = media,
                                .refused = byRule};
    };
    report(0.10, "publish.progress.prepare");
    // An empty storeId still overrides the product's own store and ends in no_store_selected.
    const QString target = options.storeId.value_or(product.storeConnectionId.value_or(QString()));
    if (target.isEmpty()) {
        co_return refused(QStringLiteral("no_store_selected"));
    }
    auto readingStore = _db.getStore(target);
    const std::optional<StoreConnection> store = co_await readingStore;
    // The rule asks what the target store takes; a product it refuses is not moved.
    if (const auto problem =
            store ? publishProblem(product, media, store->platform) : std::nullopt) {
        co_return refused(*problem, true);
    }
    // Without the emptied remote id the send below would call updateProduct in the new store with
    // the old store's id. The move is saved before sending, so it holds even if the send fails.
    if (product.storeConnectionId != target) {
        // A product moved to another store is created anew there (kept when the store is gone).
        product = product.copyWith({.storeConnectionId = target, .remoteId = QString()});
        auto moving = _db.upsertProduct(product);
        co_await moving;
    }
    if (!store) {
        co_return refused(QStringLiteral("store_not_found"));
    }
    // `chosen` goes to the connector while `media` stays complete, so the returned list still has
    // a video that was held back.
    QList<LocalMedia> chosen;
    for (const LocalMedia& item : std::as_const(media)) {
        if (options.includeVideo || !item.isVideo()) {
            chosen.append(item);
        }
    }
    report(0.25, std::any_of(chosen.begin(), chosen.end(), std::mem_fn(&LocalMedia::isVideo))
                     ? "publish.progress.upload_media"
                     : "publish.progress.upload_images");

    const std::unique_ptr<StoreConnector> connector = _connectors(*store);
    qCDebug(lcPublish) << (product.remoteId.isEmpty() ? "creating" : "updating") << product.id
                       << "on store" << target << "with" << chosen.size() << "media";
    auto sending = product.remoteId.isEmpty() ? connector->createProduct(product, chosen)
                                              : connector->updateProduct(product, chosen);
    const PublishResult result = co_await sending;
    if (_onWarning) {
        for (const QString& warning : result.warnings) {
            _onWarning(warning);
        }
    }

    // Media that were not sent keep their rows as they are.
    const QList<LocalMedia> sent = result.media.value_or(QList<LocalMedia>());
    // Matched by id, since `sent` may hold fewer items than `media` or another order. Just the
    // remote address is taken over; the other fields stay as passed in.
    for (LocalMedia& item : media) {
        const auto answered = std::find_if(sent.begin(), sent.end(),
                                           [&](const LocalMedia& s) { return s.id == item.id; });
        if (answered != sent.end()) {
            item.remoteUrl = answered->remoteUrl;
        }
    }
    if (!sent.isEmpty()) {
        report(0.85, "publish.progress.media_synced");
    }
    report(0.90, "publish.progress.write_store");
    // A failed update keeps the old remote id when the answer has none, so the next publish to
    // this store updates instead of creating a second copy. An answer without an error clears
    // lastError.
    const LocalProduct written = product.copyWith(
        {.storeConnectionId = target,
         .status = result.success ? ProductStatus::published : ProductStatus::failed,
         .remoteId = result.remoteId.value_or(product.remoteId),
         .lastError = result.error.value_or(QString()),
         .updatedAt = QDateTime::currentMSecsSinceEpoch()});
    auto recording = _db.recordPublish({.product = written,
                                        .sentMedia = sent,
                                        .success = result.success,
                                        .message = result.error.value_or(QStringLiteral("ok"))});
    co_await recording;
    report(1.0, result.success ? "publish.progress.done" : "publish.progress.failed");
    co_return PublishedProduct{.result = result, .product = written, .media = media};
}

QCoro::Task<BatchPublishResult>
PublishService::publishMany(QStringList productIds, bool includeVideo, L10n l10n,
                            std::function<void(int, int, const QString&)> onProgress,
                            std::optional<QString> storeId) {
    BatchPublishResult batch;
    const int total = static_cast<int>(productIds.size());
    const auto progress = [&](int index, const QString& label) {
        if (onProgress) {
            onProgress(index, total, label);
        }
    };
    for (int i = 0; i < total; ++i) {
        const QString& id = productIds.at(i);
        // Read at its turn, not up front, so an id listed twice is sent the second time with what
        // the first round recorded.
        auto reading = _db.getProduct(id);
        const std::optional<LocalProduct> product = co_await reading;
        // Spaces alone count as blank, so such a title gives the id as label.
        const QString label = product && !product->title.trimmed().isEmpty() ? product->title : id;
        progress(i, label);
        if (!product) {
            batch.items.append({.label = id,
                                .success = false,
                                .skipped = true,
                                .message = QStringLiteral("product_not_found")});
            continue;
        }
        auto readingMedia = _db.listMedia(id);
        const QList<LocalMedia> media = co_await readingMedia;
        auto publishing = publishStored(*product, media, l10n,
                                        {.storeId = storeId, .includeVideo = includeVideo});
        const PublishedProduct published = co_await publishing;
        batch.items.append({.label = label,
                            .success = published.result.success,
                            .skipped = published.refused,
                            .message = published.result.error});
    }
    // For three products the calls carry 0, 1, 2 and then 3 of 3, the last with an empty label.
    progress(total, QString());
    co_return batch;
}

} // namespace tessivane
