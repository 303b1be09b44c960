#pragma once

#include "core/platform/SerialBackend.h"
#include "providers/Provider.h"
#include "services/ScaleService.h"

#include <memory>

namespace tessivane {

// The serial library the scale service talks through (libserialport; the simulated scale
// under `tessivane --fake-scale`).
extern const Provider<std::shared_ptr<SerialBackend>> serialBackendProvider;

// The shared scale service over libserialport; disposed with the registry.
extern const Provider<std::shared_ptr<ScaleService>> scaleServiceProvider;

} // namespace tessivane
