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

    std::vector<Pending> pending;
};

} // namespace tessivane::test
