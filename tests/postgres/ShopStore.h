#pragma once

#include "data/StoreConnection.h"

namespace tessivane::test {

// A stored Shopify connection whose login ("shpat_secret_9") a test looks for where it must not
// be readable.
inline StoreConnection shopStore() {
    return {.id = "s1",
            .platform = StorePlatform::shopify,
            .label = "Shop",
            .baseUrl = "shop.example",
            .credentialsJson = R"({"access_token":"shpat_secret_9"})",
            .createdAt = 5};
}

} // namespace tessivane::test
