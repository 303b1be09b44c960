#pragma once

#include <QCoroTask>

class QObject;

namespace tessivane {

class Registry;

// Starts `task` for work that nobody awaits (a button's action, a reload after a change).
// `context` is the object the work belongs to: a screen for its own steps, the registry for
// work that outlives every screen. When the task fails while its context still exists, the
// failure is written to the application log at error level, worded by formatApiError. A task
// whose context is gone was abandoned with it; its failure only reaches the developer log
// (category "tessivane.task").
void startTask(QObject* context, Registry& registry, QCoro::Task<> task);

namespace detail {
template <typename T> QCoro::Task<> withoutValue(QCoro::Task<T> task) {
    co_await task;
}
} // namespace detail

// The same for a task whose value nobody needs.
template <typename T> void startTask(QObject* context, Registry& registry, QCoro::Task<T> task) {
    startTask(context, registry, detail::withoutValue(std::move(task)));
}

} // namespace tessivane
