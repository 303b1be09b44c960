#pragma once

#include "core/SettledSignal.h"

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>

namespace tessivane {

// Waits for the next `settled`. The awaiting coroutine is resumed once, on a later turn of the
// event loop, however often the signal is emitted before that turn: a connection that queues an
// event per emission would resume it again after it has ended.
struct NextSettle {
    SettledSignal* notifier;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const {
        QObject::connect(
            notifier, &SettledSignal::settled, notifier, [waiting] { waiting.resume(); },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    void await_resume() const noexcept {}
};

// The result of one asynchronous build shared by every reader: the first `start` runs the
// build, every `wait` (also one issued while the build runs) completes with its value or
// rethrows its error. `reset` forgets the result; a build still running is then ignored.
template <typename T> class SharedResult {
public:
    enum class State { idle, loading, value, error };

    State state() const { return _state; }
    const std::optional<T>& value() const { return _value; }
    std::exception_ptr error() const { return _error; }
    SettledSignal* notifier() { return &_notifier; }

    void start(std::function<QCoro::Task<T>()> build) {
        const quint64 generation = ++_generation;
        _state = State::loading;
        _value.reset();
        _error = nullptr;
        // Runs on by itself and settles the result; it never throws.
        auto running = run(this, generation, std::move(build));
    }

    void reset() {
        ++_generation;
        _state = State::idle;
        _value.reset();
        _error = nullptr;
    }

    // Waits until the current build settles. Must only be called once `start` ran, and fails
    // when the result is forgotten before this reader runs.
    QCoro::Task<T> wait() {
        auto settling = settled();
        std::optional<T> value = co_await settling;
        if (!value) {
            throw std::logic_error("SharedResult::wait before start");
        }
        co_return std::move(*value);
    }

    // Waits until the current build settles and gives its value (rethrows its error); none when
    // nothing was started, or the result was forgotten (reset) after it settled and before this
    // reader ran: the reader may then start it again.
    QCoro::Task<std::optional<T>> settled() {
        while (_state == State::loading) {
            const NextSettle next{&_notifier};
            co_await next;
        }
        if (_state == State::error) {
            std::rethrow_exception(_error);
        }
        if (_state != State::value) {
            co_return std::nullopt;
        }
        // Every reader gets a copy.
        co_return std::optional<T>(static_cast<const T&>(*_value));
    }

private:
    static QCoro::Task<> run(SharedResult* self, quint64 generation,
                             std::function<QCoro::Task<T>()> build) {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            auto building = build();
            value.emplace(co_await building);
        } catch (...) {
            error = std::current_exception();
        }
        if (self->_generation != generation) {
            co_return;
        }
        if (error) {
            self->_error = error;
            self->_state = State::error;
        } else {
            self->_value = std::move(value);
            self->_state = State::value;
        }
        emit self->_notifier.settled();
    }

    State _state = State::idle;
    std::optional<T> _value;
    std::exception_ptr _error;
    quint64 _generation = 0;
    SettledSignal _notifier;
};

} // namespace tessivane
