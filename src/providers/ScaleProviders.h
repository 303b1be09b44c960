#pragma once

#include "providers/Provider.h"
#include "services/ScaleService.h"

#include <memory>

namespace tessivane {

// The shared scale service over libserialport; disposed with the registry.
extern const Provider<std::shared_ptr<ScaleService>> scaleServiceProvider;

} // namespace tessivane
