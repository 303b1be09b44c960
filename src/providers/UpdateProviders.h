#pragma once

#include "providers/Provider.h"
#include "services/UpdateService.h"

#include <memory>

namespace tessivane {

// The one update service: its prefetch and progress are shared by every screen.
extern const Provider<std::shared_ptr<UpdateService>> updateServiceProvider;

} // namespace tessivane
