#pragma once

#include <QtGlobal>

namespace tessivane {

// What a store that lists no orders says of a product's stock.
struct StoreStock {
    enum class State {
        // On sale with `stock` pieces.
        onSale,
        // None left to buy (out of stock, or withdrawn).
        soldOut,
        // The store has no product with that SKU.
        missing,
    };
    State state = State::missing;
    qint64 stock = 0;
};

} // namespace tessivane
