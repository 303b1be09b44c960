/*
 * Hands each delayed job to a Qt single-shot timer, with the context object bounding its life.
 */
#include "core/Scheduler.h"

#include <QTimer>

namespace tessivane {

void TimerScheduler::after(std::chrono::milliseconds delay, QObject* context,
                           std::function<void()> work) {
    QTimer::singleShot(delay, context, std::move(work));
}

} // namespace tessivane
