#pragma once

#include "connectors/SkuSearch.h"
#include "connectors/StoreFailure.h"
#include "data/LocalMedia.h"
#include "data/LocalProduct.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace tessivane {

// The outcome of one create or update on a store.
struct PublishResult {
    bool success = false;
    // The store's id of the product.
    std::optional<QString> remoteId = std::nullopt;
    // An error code or text.
    std::optional<QString> error = std::nullopt;
    // The media that were sent, with the remote URLs the connector uploaded them to.
    std::optional<QList<LocalMedia>> media = std::nullopt;
    // What the operator should know although the publish went through (a picture the store
    // did not take, with its reason).
    QStringList warnings = {};
    // The store has no product under the remote id the update named (deleted in the shop).
    bool remoteMissing = false;
    // How a failure bears on sending again, and the wait the store asked for.
    FailureKind failure = FailureKind::none;
    std::optional<std::chrono::milliseconds> retryAfter = std::nullopt;

    bool operator==(const PublishResult&) const = default;
};

// One store's API. Built from a stored connection for each action and dropped afterwards;
// the caller keeps it alive while its tasks run. createProduct and updateProduct never throw:
// every failure is a result with `success` false and `error` set.
class StoreConnector {
public:
    virtual ~StoreConnector() = default;

    virtual QCoro::Task<PublishResult> createProduct(LocalProduct product,
                                                     QList<LocalMedia> media) = 0;
    // Updates the product whose id is `product.remoteId`; creates it when that is empty.
    virtual QCoro::Task<PublishResult> updateProduct(LocalProduct product,
                                                     QList<LocalMedia> media) = 0;
    // Whether the stored credentials reach the store.
    virtual QCoro::Task<bool> testConnection() = 0;
    // The store's product with exactly this SKU, so that a create whose answer was lost is
    // found instead of made twice. Never throws.
    virtual QCoro::Task<SkuSearch> findBySku(QString sku) = 0;
    // Takes the product `product.remoteId` names off sale and keeps it at the store (each
    // connector says how). Never throws; `remoteMissing` when the store has no such product.
    virtual QCoro::Task<PublishResult> endListing(LocalProduct product) = 0;
};

} // namespace tessivane
