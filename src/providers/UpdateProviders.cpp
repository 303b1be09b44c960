/*
 * Builds the shared update service from the launcher and the scheduler.
 */
#include "providers/UpdateProviders.h"

#include "providers/LauncherProviders.h"
#include "providers/Registry.h"
#include "providers/SchedulerProviders.h"

namespace tessivane {

const Provider<std::shared_ptr<UpdateService>> updateServiceProvider{
    QStringLiteral("updateServiceProvider"),
    [](Ref& ref) {
        // Both are watched, so invalidating either one discards this service and the next read
        // makes a new one.
        return std::make_shared<UpdateService>(UpdateService::Environment{
            .launcher = ref.watch(launcherProvider), .scheduler = ref.watch(schedulerProvider)});
    },
};

} // namespace tessivane
