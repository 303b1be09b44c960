/*
 * Makes publish services whose warnings land in the shared activity log.
 */
#include "providers/PublishProviders.h"

#include "providers/LogProviders.h"
#include "providers/Registry.h"

namespace tessivane {

PublishService loggedPublishService(Registry& registry, AppDatabase& db,
                                    ConnectorFactory connectors) {
    const auto logService = registry.read(appLogProvider);
    // The callback owns a share of the log, so it outlives the registry entry; false files
    // warnings at info level.
    return PublishService(db, std::move(connectors), [logService](const QString& warning) {
        logService->write(warning, false);
    });
}

} // namespace tessivane
