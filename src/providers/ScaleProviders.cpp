/*
 * Supplies the serial backend and the scale service built on it. The service watches the backend
 * and the scheduler, so invalidating either one disposes it and the next read builds another.
 */
#include "providers/ScaleProviders.h"

#include "core/platform/SystemSerialBackend.h"
#include "providers/Registry.h"
#include "providers/SchedulerProviders.h"

namespace tessivane {

const Provider<std::shared_ptr<SerialBackend>> serialBackendProvider{
    QStringLiteral("serialBackendProvider"),
    [](Ref&) -> std::shared_ptr<SerialBackend> { return makeSystemSerialBackend(); },
};

const Provider<std::shared_ptr<ScaleService>> scaleServiceProvider{
    QStringLiteral("scaleServiceProvider"),
    [](Ref& ref) {
        auto service = std::make_shared<ScaleService>(ref.watch(serialBackendProvider),
                                                      ref.watch(schedulerProvider));
        // The registry runs disposers before it releases the value, and the captured pointer keeps
        // the service alive for the call.
        ref.onDispose([service] { service->dispose(); });
        return service;
    },
};

} // namespace tessivane
