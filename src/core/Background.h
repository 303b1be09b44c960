#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent>

#include <exception>
#include <type_traits>
#include <variant>

namespace tessivane {

// Runs `work` on the shared worker pool and resumes with its result on the caller's thread.
// An exception thrown by `work` is raised again, unchanged, at the caller.
template <typename Work> QCoro::Task<std::invoke_result_t<Work>> runInBackground(Work work) {
    using Result = std::invoke_result_t<Work>;
    using Outcome = std::variant<Result, std::exception_ptr>;
    auto running = QtConcurrent::run([work = std::move(work)]() -> Outcome {
        try {
            return Outcome(std::in_place_index<0>, work());
        } catch (...) {
            return Outcome(std::in_place_index<1>, std::current_exception());
        }
    });
    Outcome outcome = co_await running;
    if (outcome.index() == 1) {
        std::rethrow_exception(std::get<1>(outcome));
    }
    co_return std::get<0>(std::move(outcome));
}

} // namespace tessivane
