#pragma once

#include <QCoreApplication>
#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace tessivane::test {

// A task started and left running, so a test can act (run scheduled work, click) while it
// waits; `settle` turns the event loop until it ended, `get` returns its result or rethrows.
template <typename T> class Started {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    struct Outcome {
        bool done = false;
        std::optional<Value> value;
        std::exception_ptr error;
    };

public:
    explicit Started(QCoro::Task<T>&& task)
        : _outcome(std::make_shared<Outcome>())
        , _runner(run(std::move(task), _outcome)) {}

    bool done() const { return _outcome->done; }
    // Turns the event loop (without waiting for new events) until the task ended or `limit`
    // turns passed; answers whether it ended.
    bool settle(int limit = 1000) {
        for (int turn = 0; turn < limit && !_outcome->done; ++turn) {
            QCoreApplication::processEvents();
        }
        return _outcome->done;
    }
    Value get() {
        if (_outcome->error) {
            std::rethrow_exception(_outcome->error);
        }
        return *_outcome->value;
    }
    std::exception_ptr error() const { return _outcome->error; }

private:
    static QCoro::Task<> run(QCoro::Task<T> task, std::shared_ptr<Outcome> outcome) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                outcome->value.emplace();
            } else {
                outcome->value.emplace(co_await task);
            }
        } catch (...) {
            outcome->error = std::current_exception();
        }
        outcome->done = true;
    }

    std::shared_ptr<Outcome> _outcome;
    QCoro::Task<> _runner;
};

} // namespace tessivane::test
