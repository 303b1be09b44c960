#pragma once

#include "connectors/BuildConnector.h"
#include "services/PublishService.h"

namespace tessivane {

class AppDatabase;
class Registry;

// A publish service of the window: the warnings of a store's answer go to the application log.
PublishService loggedPublishService(Registry& registry, AppDatabase& db,
                                    ConnectorFactory connectors = buildConnector);

} // namespace tessivane
