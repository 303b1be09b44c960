#pragma once

#include <QString>

namespace tessivane {

// What a store answered when asked for the product with a SKU.
struct SkuSearch {
    enum class State { found, none, failed };
    State state = State::failed;
    // The store's id of the product found.
    QString remoteId = {};
    // Why the store could not say (failed).
    QString error = {};

    static SkuSearch found(QString remoteId) { return {State::found, std::move(remoteId), {}}; }
    static SkuSearch none() { return {State::none, {}, {}}; }
    static SkuSearch failed(QString error) { return {State::failed, {}, std::move(error)}; }
};

} // namespace tessivane
