#include "core/WallDelay.h"

#include "core/SettledSignal.h"

#include <QCoroSignal>
#include <QTimer>

namespace tessivane {

QCoro::Task<> wallDelay(std::chrono::milliseconds delay) {
    // Awaited through a signal of our own: QTimer::timeout is private, which qCoro does not take.
    QTimer timer;
    SettledSignal elapsed;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &elapsed, [&] { emit elapsed.settled(); });
    auto waiting = qCoro(&elapsed, &SettledSignal::settled);
    timer.start(delay);
    co_await waiting;
}

} // namespace tessivane
