#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace tessivane {

class Ref;

// A registry entry that holds a value built synchronously on first read.
template <typename T> struct Provider {
    QString key;
    std::function<T(Ref&)> build;
};

// A registry entry whose value is built asynchronously; readers see loading, value or error.
template <typename T> struct AsyncProvider {
    QString key;
    std::function<QCoro::Task<T>(Ref&)> build;
};

// What an asynchronous entry holds right now.
template <typename T> struct AsyncValue {
    enum class State { loading, value, error };
    State state = State::loading;
    std::optional<T> value;
    std::exception_ptr error;

    bool isLoading() const { return state == State::loading; }
    bool hasValue() const { return state == State::value; }
    bool hasError() const { return state == State::error; }
};

} // namespace tessivane
