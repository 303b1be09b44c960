#include "services/PublishService.h"

#include "core/LogCategories.h"
#include "data/AppDatabase.h"

#include <QDateTime>

#include <algorithm>
#include <functional>

namespace tessivane {

namespace {} // namespace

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

std::optional<QString> PublishService::validateForPublish(const LocalProduct& product,
                                                          const QList<LocalMedia>& media) {
    if (std::none_of(media.begin(), media.end(), std::mem_fn(&LocalMedia::isImage))) {
        return QStringLiteral("missing_photo");
    }
    if (product.title.trimmed().size() < 3) {
        return QStringLiteral("title_too_short");
    }
    if (product.category.trimmed().isEmpty()) {
        return QStringLiteral("missing_category");
    }
    return std::nullopt;
}

QCoro::Task<PublishResult> PublishService::publish(QString productId, L10n l10n,
                                                   PublishOptions options) {
    const auto report = [&](double fraction, const char* key) {
        if (options.onProgress) {
            options.onProgress(std::clamp(fraction, 0.0, 1.0), l10n.t(QString::fromLatin1(key)));
        }
    };
    report(0.10, "publish.progress.prepare");
    auto reading = _db.getProduct(productId);
    std::optional<LocalProduct> product = co_await reading;
    if (!product) {
        co_return PublishResult{.success = false, .error = QStringLiteral("product_not_found")};
    }
    const QString target = options.storeId.value_or(product->storeConnectionId.value_or(QString()));
    if (target.isEmpty()) {
        co_return PublishResult{.success = false, .error = QStringLiteral("no_store_selected")};
    }
    if (product->storeConnectionId != target) {
        // A product moved to another store is created anew there.
        product = product->copyWith({.storeConnectionId = target, .remoteId = QString()});
        auto moving = _db.upsertProduct(*product);
        co_await moving;
    }
    auto readingStore = _db.getStore(target);
    const std::optional<StoreConnection> store = co_await readingStore;
    if (!store) {
        co_return PublishResult{.success = false, .error = QStringLiteral("store_not_found")};
    }
    auto readingMedia = _db.listMedia(productId);
    const QList<LocalMedia> stored = co_await readingMedia;
    QList<LocalMedia> chosen;
    QList<LocalMedia> leftOut;
    for (const LocalMedia& item : stored) {
        (options.includeVideo || !item.isVideo() ? chosen : leftOut).append(item);
    }
    report(0.25, std::any_of(chosen.begin(), chosen.end(), std::mem_fn(&LocalMedia::isVideo))
                     ? "publish.progress.upload_media"
                     : "publish.progress.upload_images");

    const std::unique_ptr<StoreConnector> connector = _connectors(*store);
    qCDebug(lcPublish) << (product->remoteId.isEmpty() ? "creating" : "updating") << productId
                       << "on store" << target << "with" << chosen.size() << "media";
    auto sending = product->remoteId.isEmpty() ? connector->createProduct(*product, chosen)
                                               : connector->updateProduct(*product, chosen);
    const PublishResult result = co_await sending;
    if (_onWarning) {
        for (const QString& warning : result.warnings) {
            _onWarning(warning);
        }
    }

    if (result.media && !result.media->isEmpty()) {
        // Media that were not sent keep their rows.
        auto replacing = _db.replaceMediaForProduct(productId, *result.media + leftOut);
        co_await replacing;
        report(0.85, "publish.progress.media_synced");
    }
    report(0.90, "publish.progress.write_store");
    const LocalProduct written = product->copyWith(
        {.storeConnectionId = target,
         .status = result.success ? ProductStatus::published : ProductStatus::failed,
         .remoteId = result.remoteId.value_or(product->remoteId),
         .lastError = result.error.value_or(QString()),
         .updatedAt = QDateTime::currentMSecsSinceEpoch()});
    auto saving = _db.upsertProduct(written);
    co_await saving;
    auto logging =
        _db.logPublish(productId, result.success, result.error.value_or(QStringLiteral("ok")));
    co_await logging;
    report(1.0, result.success ? "publish.progress.done" : "publish.progress.failed");
    co_return result;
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
        const QString id = productIds.at(i);
        auto reading = _db.getProduct(id);
        const std::optional<LocalProduct> product = co_await reading;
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
        if (const auto problem = validateForPublish(*product, media)) {
            batch.items.append(
                {.label = label, .success = false, .skipped = true, .message = problem});
            continue;
        }
        auto publishing = publish(id, l10n, {.storeId = storeId, .includeVideo = includeVideo});
        const PublishResult result = co_await publishing;
        batch.items.append(
            {.label = label, .success = result.success, .skipped = false, .message = result.error});
    }
    progress(total, QString());
    co_return batch;
}

} // namespace tessivane
