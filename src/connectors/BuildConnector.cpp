#include "connectors/BuildConnector.h"

#include "connectors/MarvuConnector.h"
#include "core/AppError.h"

namespace tessivane {

std::unique_ptr<StoreConnector> buildConnector(const StoreConnection& connection) {
    switch (connection.platform) {
    case StorePlatform::marvu:
        return MarvuConnector::fromStore(connection);
    case StorePlatform::shopify:
    case StorePlatform::woocommerce:
        break;
    }
    throw AppError(QStringLiteral("unsupported_platform"));
}

} // namespace tessivane
