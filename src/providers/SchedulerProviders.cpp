/*
 * Supplies the shared TimerScheduler; an override takes effect at the next build, not on a kept
 * value.
 */
#include "providers/SchedulerProviders.h"

namespace tessivane {

const Provider<std::shared_ptr<Scheduler>> schedulerProvider{
    QStringLiteral("schedulerProvider"),
    [](Ref&) -> std::shared_ptr<Scheduler> { return std::make_shared<TimerScheduler>(); },
};

} // namespace tessivane
