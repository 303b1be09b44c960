#pragma once

#include "core/Scheduler.h"

#include <QCoroTask>

#include <chrono>

namespace tessivane {

// Completes after `delay` on `scheduler`'s clock.
QCoro::Task<> sleepFor(Scheduler& scheduler, std::chrono::milliseconds delay);

} // namespace tessivane
