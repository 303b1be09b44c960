/*
 * Runs the publish queue and the sales watcher by reading their registry entries; an entry already
 * built or being built is shared, not started twice.
 */
#include "providers/BackgroundWork.h"

#include "providers/QueueProviders.h"
#include "providers/Registry.h"
#include "providers/SalesProviders.h"
#include "providers/StartTask.h"

namespace tessivane {

void startBackgroundWork(Registry& registry) {
    startTask(&registry, registry, registry.future(publishQueueProvider));
    startTask(&registry, registry, registry.future(salesWatcherProvider));
}

} // namespace tessivane
