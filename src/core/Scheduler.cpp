#include "core/Scheduler.h"

#include "core/SettledSignal.h"

#include <QCoroSignal>
#include <QTimer>

namespace tessivane {

void TimerScheduler::after(std::chrono::milliseconds delay, QObject* context,
                           std::function<void()> work) {
    QTimer::singleShot(delay, context, std::move(work));
}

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
