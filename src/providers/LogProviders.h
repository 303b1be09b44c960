#pragma once

#include "providers/Provider.h"
#include "services/AppLogService.h"

#include <memory>

namespace tessivane {

// The activity log of this run; views connect to its `changed` signal.
extern const Provider<std::shared_ptr<AppLogService>> appLogProvider;

} // namespace tessivane
