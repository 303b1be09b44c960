#pragma once

#include <QObject>

#include <chrono>
#include <functional>

namespace tessivane {

// Runs work after a delay on the event loop. The program's specified delays (polls, debounces,
// back-offs, settle delays) go through it, so tests can check the exact delays and run them
// without waiting.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Calls `work` once after `delay`, unless `context` is destroyed first.
    virtual void after(std::chrono::milliseconds delay, QObject* context,
                       std::function<void()> work) = 0;
};

// The real clock: QTimer single shots.
class TimerScheduler : public Scheduler {
public:
    void after(std::chrono::milliseconds delay, QObject* context,
               std::function<void()> work) override;
};

} // namespace tessivane
