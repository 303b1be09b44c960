#pragma once

#include "core/platform/Launcher.h"

#include <vector>

namespace tessivane::test {

// Records what the program asked the system to start or open; nothing runs.
class RecordingLauncher : public Launcher {
public:
    QCoro::Task<bool> perform(LaunchStep step) override {
        steps.push_back(step);
        co_return succeeds;
    }

    std::vector<LaunchStep> steps;
    bool succeeds = true;
};

} // namespace tessivane::test
