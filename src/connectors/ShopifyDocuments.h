#pragma once

#include <QString>

namespace tessivane {

// The GraphQL documents the Shopify connector sends, as kept in resources/shopify (where the
// repository's check validates them against the Admin schema of the connector's API version).
enum class ShopifyDocument { stagedUploads, variantsBySku, productUpdateMedia };

QString shopifyDocument(ShopifyDocument document);

} // namespace tessivane
