#pragma once

#include "core/BlockingWait.h"
#include "support/QtPrinters.h"

namespace tessivane::test {

// Runs the task to completion on the test's event loop and returns its result (or rethrows).
template <typename T> T await(QCoro::Task<T>&& task) {
    return blockingWait(std::move(task));
}

} // namespace tessivane::test
