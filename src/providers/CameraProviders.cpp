/*
 * Supplies the camera backend, the hub built on it with the scheduler, and two epoch numbers for
 * photo and video.
 */
#include "providers/CameraProviders.h"

#include "core/platform/QtCameras.h"
#include "providers/Registry.h"
#include "providers/SchedulerProviders.h"

namespace tessivane {

// The entry is typed as the base CameraBackend, so the lambda names that return type and another
// backend can take this one's place.
const Provider<std::shared_ptr<CameraBackend>> cameraBackendProvider{
    QStringLiteral("cameraBackendProvider"),
    [](Ref&) -> std::shared_ptr<CameraBackend> { return std::make_shared<QtCameraBackend>(); },
};

const Provider<std::shared_ptr<CameraHub>> cameraHubProvider{
    QStringLiteral("cameraHubProvider"),
    [](Ref& ref) {
        return std::make_shared<CameraHub>(ref.watch(cameraBackendProvider),
                                           ref.watch(schedulerProvider));
    },
};

// This factory and the next give only the starting value 0; a raised number has to be set from
// outside.
const Provider<int> photoCameraEpochProvider{QStringLiteral("photoCameraEpochProvider"),
                                             [](Ref&) { return 0; }};
const Provider<int> videoCameraEpochProvider{QStringLiteral("videoCameraEpochProvider"),
                                             [](Ref&) { return 0; }};

} // namespace tessivane
