#pragma once

#include "connectors/StoreConnector.h"

#include <memory>

namespace tessivane {

// A connector that lends another one, kept by its owner across several actions on the same store
// (the publish queue sends a store's jobs through one, so its connections and what it learnt of
// the store are used again).
class SharedConnector : public StoreConnector {
public:
    explicit SharedConnector(std::shared_ptr<StoreConnector> lent)
        : _lent(std::move(lent)) {}

    QCoro::Task<PublishResult> createProduct(LocalProduct product,
                                             QList<LocalMedia> media) override {
        return _lent->createProduct(std::move(product), std::move(media));
    }
    QCoro::Task<PublishResult> updateProduct(LocalProduct product,
                                             QList<LocalMedia> media) override {
        return _lent->updateProduct(std::move(product), std::move(media));
    }
    QCoro::Task<bool> testConnection() override { return _lent->testConnection(); }
    QCoro::Task<SkuSearch> findBySku(QString sku) override {
        return _lent->findBySku(std::move(sku));
    }
    QCoro::Task<PublishResult> endListing(LocalProduct product) override {
        return _lent->endListing(std::move(product));
    }

private:
    std::shared_ptr<StoreConnector> _lent;
};

} // namespace tessivane
