#include "providers/ScaleProviders.h"

#include "core/platform/LibSerialBackend.h"
#include "providers/Registry.h"
#include "providers/SchedulerProviders.h"

namespace tessivane {

const Provider<std::shared_ptr<SerialBackend>> serialBackendProvider{
    QStringLiteral("serialBackendProvider"),
    [](Ref&) -> std::shared_ptr<SerialBackend> { return std::make_shared<LibSerialBackend>(); },
};

const Provider<std::shared_ptr<ScaleService>> scaleServiceProvider{
    QStringLiteral("scaleServiceProvider"),
    [](Ref& ref) {
        auto service = std::make_shared<ScaleService>(ref.watch(serialBackendProvider),
                                                      ref.watch(schedulerProvider));
        ref.onDispose([service] { service->dispose(); });
        return service;
    },
};

} // namespace tessivane
