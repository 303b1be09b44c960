/*
 * Takes a video panel through its life on scripted cameras: placeholder, live preview, recording
 * with its badge, then destruction mid-recording. One hand-driven scheduler goes into both the hub
 * and the panel's environment, so the test decides when timed work runs. The steps depend on their
 * order, since recording needs the live camera that boot() brings.
 */
#include "features/workstation/widgets/CameraPanel.h"
#include "features/workstation/widgets/CameraPreviewBox.h"
#include "features/workstation/widgets/VideoPanel.h"
#include "support/ManualScheduler.h"
#include "support/ScriptedCameras.h"

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

// The panels as the operator sees them: the placeholder until a camera runs, the header's
// controls held while busy or recording, the badge counting the recording.
TEST(CapturePanels, PlaceholderPreviewAndRecordingBadge) {
    auto scheduler = std::make_shared<ManualScheduler>();
    auto backend = std::make_shared<ScriptedCameraBackend>(
        QList<ScriptedCameraBackend::Camera>{{.name = "AX-Video"}});
    auto hub = std::make_shared<CameraHub>(backend, scheduler);
    const CaptureEnvironment environment{.hub = hub, .scheduler = scheduler};
    // Held by a unique_ptr so that reset() can destroy the panel mid-recording; the reference
    // below dangles from then on.
    auto owned = std::make_unique<VideoPanel>(
        environment, L10n("en"), CaptureProps{.resolutionId = "768x1024", .recordingSeconds = 10});
    VideoPanel& panel = *owned;
    panel.resize(300, 600);
    panel.show();
    auto* placeholder = panel.findChild<CameraPreviewPlaceholder*>();
    auto* preview = panel.findChild<CameraPreviewBox*>();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(placeholder->status(), "Video camera not started");
    EXPECT_FALSE(preview->isVisible());

    panel.controller()->boot();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        scheduler->runShorterThan(std::chrono::seconds(1));
        return panel.controller()->hasLiveCamera();
    }));
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(placeholder->isVisible());
    auto* resolution = panel.findChild<QComboBox*>();
    EXPECT_EQ(resolution->currentText(), QString::fromUtf8("768×1024"));
    EXPECT_TRUE(resolution->isEnabled());

    auto toggling = panel.controller()->toggleRecord();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.controller()->recording(); }));
    EXPECT_EQ(panel.badgeText(), "0 s / 10 s");
    EXPECT_FALSE(resolution->isEnabled());
    // Nine rounds give 9 s elapsed and 10 - 9 = 1 s left, one short of the limit, so the recording
    // is still running at the reset.
    for (int tick = 0; tick < 9; ++tick) {
        scheduler->runAll();
    }
    EXPECT_EQ(panel.badgeText(), "9 s / 1 s");

    // Closed while recording: the device is let go and settles.
    owned.reset();
    // Polling also runs the scheduler, because work queued by the teardown would otherwise stay
    // pending.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        scheduler->runAll();
        return backend->openNames().isEmpty() && scheduler->pending.empty();
    }));
    EXPECT_TRUE(backend->eachDisposedOnce());
}
