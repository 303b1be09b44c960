#pragma once

#include "core/SettledSignal.h"

#include <QCoroSignal>
#include <QCoroTask>

#include <deque>
#include <functional>
#include <memory>

namespace tessivane {

// One queue for every enumeration, open and release of a camera, so that none of them ever
// overlaps another: actions run one at a time in the order `run` was called. A failing action
// passes its failure to its caller and never stops the queue. An action must not wait for
// another `run` of the same gate (it would wait for itself).
class CameraSwitchGate {
public:
    template <typename T> QCoro::Task<T> run(std::function<QCoro::Task<T>()> action) {
        if (_busy) {
            // Each waiter has a signal of its own, emitted once when its turn comes.
            const auto turn = std::make_shared<SettledSignal>();
            _waiting.push_back(turn);
            auto turning = qCoro(turn.get(), &SettledSignal::settled);
            co_await turning;
        }
        _busy = true;
        struct Turn {
            CameraSwitchGate* gate;
            ~Turn() { gate->_pass(); }
        } turn{this};
        auto acting = action();
        co_return co_await acting;
    }

private:
    // Hands the turn to the next waiter, or leaves the gate open.
    void _pass();

    bool _busy = false;
    std::deque<std::shared_ptr<SettledSignal>> _waiting;
};

} // namespace tessivane
