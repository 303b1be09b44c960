#pragma once

#include "core/Scheduler.h"
#include "providers/Provider.h"

#include <memory>

namespace tessivane {

// The scheduler every specified delay uses; tests override it with a manual one.
extern const Provider<std::shared_ptr<Scheduler>> schedulerProvider;

} // namespace tessivane
