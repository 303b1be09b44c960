/*
 * Maps a connection's platform to the connector class that serves it, which builds itself from the
 * stored connection.
 */
#include "connectors/BuildConnector.h"

#include "connectors/MarvuConnector.h"
#include "connectors/ShopifyConnector.h"
#include "connectors/WooCommerceConnector.h"
#include "core/AppError.h"

namespace tessivane {

std::unique_ptr<StoreConnector> buildConnector(const StoreConnection& connection) {
    switch (connection.platform) {
    case StorePlatform::marvu:
        return MarvuConnector::fromStore(connection);
    case StorePlatform::shopify:
        return ShopifyConnector::fromStore(connection);
    case StorePlatform::woocommerce:
        return WooCommerceConnector::fromStore(connection);
    }
    // Catches a value outside the cases; leaving out a default label lets compilers warn about an
    // unhandled platform.
    throw AppError(QStringLiteral("unsupported_platform"));
}

} // namespace tessivane
