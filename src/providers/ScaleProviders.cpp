#include "providers/ScaleProviders.h"

#include "core/platform/LibSerialBackend.h"
#include "providers/Registry.h"
#include "providers/SchedulerProviders.h"

namespace tessivane {

const Provider<std::shared_ptr<ScaleService>> scaleServiceProvider{
    QStringLiteral("scaleServiceProvider"),
    [](Ref& ref) {
        auto service = std::make_shared<ScaleService>(std::make_shared<LibSerialBackend>(),
                                                      ref.watch(schedulerProvider));
        ref.onDispose([service] { service->dispose(); });
        return service;
    },
};

} // namespace tessivane
