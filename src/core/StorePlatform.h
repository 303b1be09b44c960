#pragma once

#include <QString>

#include <optional>

namespace tessivane {

enum class StorePlatform { woocommerce, shopify, marvu };

// Name as stored in store_connections.platform ("woocommerce", "shopify", "marvu").
QString nameOf(StorePlatform platform);
std::optional<StorePlatform> storePlatformFromName(const QString& name);
// Name shown in store pickers: "WooCommerce", "Shopify", "MARVU".
QString displayNameOf(StorePlatform platform);

} // namespace tessivane
