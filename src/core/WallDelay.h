#pragma once

#include <QCoroTask>

#include <chrono>

namespace tessivane {

// Completes after `delay` of wall time, on the calling thread's event loop (zero: the next turn).
QCoro::Task<> wallDelay(std::chrono::milliseconds delay);

} // namespace tessivane
