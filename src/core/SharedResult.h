#pragma once

#include "core/SettledSignal.h"

#include <QCoroSignal>
#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>

namespace tessivane {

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

    // Waits until the current build settles. Must only be called once `start` ran.
    QCoro::Task<T> wait() {
        while (_state == State::loading) {
            auto settling = qCoro(&_notifier, &SettledSignal::settled);
            co_await settling;
        }
        if (_state == State::error) {
            std::rethrow_exception(_error);
        }
        if (_state != State::value) {
            throw std::logic_error("SharedResult::wait before start");
        }
        // QCoro moves from a non-const lvalue in co_return; every reader gets a copy.
        co_return static_cast<const T&>(*_value);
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
