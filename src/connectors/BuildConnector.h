#pragma once

#include "connectors/StoreConnector.h"
#include "data/StoreConnection.h"

#include <functional>
#include <memory>

namespace tessivane {

// The connector for the connection's platform. Fails with "credentials_not_json" when the
// stored credentials are not a JSON object, "credentials_incomplete" when a member the
// platform needs is missing.
std::unique_ptr<StoreConnector> buildConnector(const StoreConnection& connection);

// How a connector is made for a connection; tests substitute a scripted one.
using ConnectorFactory = std::function<std::unique_ptr<StoreConnector>(const StoreConnection&)>;

} // namespace tessivane
