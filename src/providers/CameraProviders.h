#pragma once

#include "providers/Provider.h"

namespace tessivane {

// Counters that the camera settings screen raises after saving a new photo or video camera,
// so the capture panels reopen their camera.
extern const Provider<int> photoCameraEpochProvider;
extern const Provider<int> videoCameraEpochProvider;

} // namespace tessivane
