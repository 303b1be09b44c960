#include "core/SleepFor.h"

#include "core/SettledSignal.h"

#include <QCoroSignal>

namespace tessivane {

QCoro::Task<> sleepFor(Scheduler& scheduler, std::chrono::milliseconds delay) {
    // The signal lives in this frame: work scheduled for a wait that is gone never runs.
    SettledSignal elapsed;
    bool done = false;
    scheduler.after(delay, &elapsed, [&] {
        done = true;
        emit elapsed.settled();
    });
    if (!done) {
        auto waiting = qCoro(&elapsed, &SettledSignal::settled);
        co_await waiting;
    }
}

} // namespace tessivane
