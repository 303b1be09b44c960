#pragma once

#include "core/SettledSignal.h"

#include <QCoroSignal>
#include <QCoroTask>

#include <functional>

namespace tessivane {

// One queue for every enumeration, open and release of a camera, so that none of them ever
// overlaps another: actions run one at a time in the order `run` was called. A failing action
// passes its failure to its caller and never stops the queue. An action must not wait for
// another `run` of the same gate (it would wait for itself).
class CameraSwitchGate {
public:
    template <typename T> QCoro::Task<T> run(std::function<QCoro::Task<T>()> action) {
        const quint64 ticket = _issued++;
        while (ticket != _serving) {
            auto turning = qCoro(&_turn, &SettledSignal::settled);
            co_await turning;
        }
        struct Turn {
            CameraSwitchGate* gate;
            ~Turn() { gate->_pass(); }
        } turn{this};
        auto acting = action();
        co_return co_await acting;
    }

private:
    void _pass();

    quint64 _issued = 0;
    quint64 _serving = 0;
    SettledSignal _turn;
};

} // namespace tessivane
