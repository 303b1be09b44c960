#pragma once

#include "core/CameraHub.h"
#include "core/platform/Camera.h"
#include "providers/Provider.h"

#include <memory>

namespace tessivane {

// Where cameras come from: Qt Multimedia, or the synthetic cameras of "--fake-cameras" (the
// program overrides the entry), or a test's scripted cameras.
extern const Provider<std::shared_ptr<CameraBackend>> cameraBackendProvider;
// The process's one camera hub over that backend and the scheduler.
extern const Provider<std::shared_ptr<CameraHub>> cameraHubProvider;

// Counters that the camera settings screen raises after saving a new photo or video camera,
// so the capture panels reopen their camera.
extern const Provider<int> photoCameraEpochProvider;
extern const Provider<int> videoCameraEpochProvider;

} // namespace tessivane
