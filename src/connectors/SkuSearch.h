#pragma once

#include "connectors/StoreFailure.h"

#include <QString>

namespace tessivane {

// What a store answered when asked for the product with a SKU.
struct SkuSearch {
    enum class State { found, none, failed };
    State state = State::failed;
    // The store's id of the product found.
    QString remoteId = {};
    // Why the store could not say (failed), and how that bears on asking again.
    QString error = {};
    FailureKind failure = FailureKind::none;

    static SkuSearch found(QString remoteId) {
        return {State::found, std::move(remoteId), {}, FailureKind::none};
    }
    static SkuSearch none() { return {State::none, {}, {}, FailureKind::none}; }
    static SkuSearch failed(QString error, FailureKind failure = FailureKind::unclear) {
        return {State::failed, {}, std::move(error), failure};
    }
};

} // namespace tessivane
