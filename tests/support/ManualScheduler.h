#pragma once

#include "core/Scheduler.h"

#include <QPointer>

#include <vector>

namespace tessivane::test {

// A scheduler that only records; the test runs what is due by hand.
class ManualScheduler : public Scheduler {
public:
    struct Pending {
        std::chrono::milliseconds delay;
        QPointer<QObject> context;
        std::function<void()> work;
    };

    void after(std::chrono::milliseconds delay, QObject* context,
               std::function<void()> work) override {
        delays.push_back(delay);
        pending.push_back({delay, context, std::move(work)});
    }

    // Runs everything recorded so far (whose context still exists), in order.
    void runAll() {
        auto due = std::move(pending);
        pending.clear();
        for (auto& p : due) {
            if (p.context) {
                p.work();
            }
        }
    }

    // Runs what is recorded with a delay below `limit`; the rest stays recorded.
    void runShorterThan(std::chrono::milliseconds limit) {
        std::vector<Pending> due;
        std::vector<Pending> later;
        for (auto& p : pending) {
            (p.delay < limit ? due : later).push_back(std::move(p));
        }
        pending = std::move(later);
        for (auto& p : due) {
            if (p.context) {
                p.work();
            }
        }
    }

    // Runs what is recorded until nothing more is, as the clock would over a long wait.
    void runUntilIdle(int limit = 1000) {
        for (int round = 0; round < limit && !pending.empty(); ++round) {
            runAll();
        }
    }

    std::vector<Pending> pending;
    // Every delay asked for, in order.
    std::vector<std::chrono::milliseconds> delays;
};

} // namespace tessivane::test
