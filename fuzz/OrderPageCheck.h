#pragma once

#include "connectors/StoreOrders.h"

#include <optional>

namespace tessivane::fuzz {

// Every order read has an id and a time, every line a SKU and a quantity above 0.
inline void checkOrders(const std::optional<OrderPage>& page) {
    if (!page) {
        return;
    }
    for (const StoreOrder& order : page->orders) {
        if (order.id.isEmpty() || order.updatedAt == 0) {
            __builtin_trap();
        }
        for (const OrderLine& line : order.lines) {
            if (line.sku.isEmpty() || line.quantity <= 0) {
                __builtin_trap();
            }
        }
    }
}

} // namespace tessivane::fuzz
