/*
 * Tests how the camera settings list the cameras, pick one for photos and one for video, and save
 * a new choice. Cameras come from a scripted backend and delays from a manual scheduler, so waits
 * of hundreds of milliseconds pass at once and their lengths can be checked. A test calls use()
 * first, which prepares the preferences and providers before it builds the controller.
 */
#include "controllers/devices/CameraSettingsController.h"
#include "core/PreferenceStore.h"
#include "features/devices/CameraSettingsPanel.h"
#include "providers/CameraProviders.h"
#include "providers/Registry.h"
#include "providers/SchedulerProviders.h"
#include "providers/SettingsProviders.h"
#include "support/Await.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/ScriptedCameras.h"
#include "support/Started.h"

#include <QComboBox>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;
using namespace std::chrono_literals;

namespace {

class CameraSettings : public ::testing::Test {
protected:
    void use(const QStringList& names, const QString& photo = {}, const QString& video = {}) {
        auto store = openPreferenceStore();
        // Wipes what an earlier test or an earlier use() saved, since the store outlives both.
        store->clear();
        store->setValue("tv_camera_id", photo);
        store->setValue("tv_video_camera_id", video);
        QList<ScriptedCameraBackend::Camera> cameras;
        for (const QString& name : names) {
            cameras.push_back({.name = name});
        }
        backend = std::make_shared<ScriptedCameraBackend>(cameras);
        // The lambda reads the member when it is called, so it hands out whichever backend use()
        // set last.
        registry.overrideWith(cameraBackendProvider,
                              [this](Ref&) -> std::shared_ptr<CameraBackend> { return backend; });
        registry.overrideWith(schedulerProvider,
                              [this](Ref&) -> std::shared_ptr<Scheduler> { return scheduler; });
        // A test may call use() twice. Without this the registry could go on giving out the
        // backend it made the first time.
        registry.invalidate(cameraBackendProvider);
        controller = std::make_unique<CameraSettingsController>(registry);
    }
    void refresh() {
        Started<void> refreshing(controller->refresh());
        // The clock is run inside the wait because the refresh may schedule its delay after the
        // wait has begun.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            scheduler->runAll();
            return refreshing.done();
        }));
    }
    // Opens the store again, so the value is what was saved and not what the controller remembers.
    QString saved(const QString& key) { return openPreferenceStore()->value(key).toString(); }

    Registry registry;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<ScriptedCameraBackend> backend;
    std::unique_ptr<CameraSettingsController> controller;
};

} // namespace

TEST_F(CameraSettings, FewerThanFourCamerasAreAskedForTwice) {
    use({"A", "B", "C"});
    refresh();
    EXPECT_EQ(backend->enumerations, 2);
    // Three cameras are below the limit of four, so the list is asked for again after 200 ms. With
    // four, one request is enough and no delay is scheduled.
    EXPECT_EQ(scheduler->delays, (std::vector{200ms}));
    EXPECT_EQ(controller->cameras().size(), 3);

    use({"A", "B", "C", "D"});
    // The scheduler is shared by both halves and keeps its record, while the request counter
    // starts again with the new backend.
    scheduler->delays.clear();
    refresh();
    EXPECT_EQ(backend->enumerations, 1);
    EXPECT_TRUE(scheduler->delays.empty());
}

TEST_F(CameraSettings, WhatEachRoleShows) {
    use({"USB Camera", "HD Snap"}, "Gone Cam");
    refresh();
    // A saved camera that is gone shows the first; nothing saved for video shows the best
    // recorder. Nothing is saved by showing.
    EXPECT_EQ(controller->photoName(), "USB Camera");
    EXPECT_EQ(controller->videoName(), "HD Snap");
    EXPECT_EQ(saved("tv_camera_id"), "Gone Cam");
    // With no cameras there is nothing to fall back on, whatever name was saved.
    EXPECT_EQ(CameraSettingsController::pickId({}, "x"), std::nullopt);

    CameraSettingsPanel panel(registry);
    panel.show();
    // The panel has a controller of its own, which loads separately from the fixture's.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        scheduler->runAll();
        return !panel.controller()->loading();
    }));
    const auto combos = panel.findChildren<QComboBox*>();
    // The photo list comes first and the video list second, and the indexes below rely on that
    // order.
    ASSERT_EQ(combos.size(), 2);
    EXPECT_EQ(combos[0]->currentText(), "USB Camera");
    EXPECT_EQ(combos[1]->currentText(), "HD Snap");
}

TEST_F(CameraSettings, OnlyTheLastOfQuickChoicesIsSavedAndAppliedOnce) {
    use({"A", "B", "C"}, "A");
    refresh();
    const int epoch = registry.read(photoCameraEpochProvider);
    // Choosing what is already in use schedules nothing.
    controller->choosePhoto("A");
    EXPECT_TRUE(scheduler->pending.empty());
    controller->choosePhoto("B");
    controller->choosePhoto("C");
    controller->choosePhoto("B");
    // Earlier choices are not taken off the schedule. All three run, but just the last one saves
    // and raises the epoch, so B is stored and the epoch goes up by one.
    ASSERT_EQ(scheduler->pending.size(), 3u);
    scheduler->runAll();
    // Saving goes on past the scheduled step, so the test waits until the next delay, the one that
    // holds the indicator, has been scheduled.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return controller->applying() && !scheduler->pending.empty(); }));
    EXPECT_EQ(saved("tv_camera_id"), "B");
    EXPECT_EQ(registry.read(photoCameraEpochProvider), epoch + 1);
    EXPECT_EQ(registry.read(videoCameraEpochProvider), 0);
    // The indicator holds for 700 ms.
    EXPECT_EQ(scheduler->pending.back().delay, 700ms);
    EXPECT_TRUE(controller->applying());
    scheduler->runAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->applying(); }));

    controller->chooseVideo("C");
    // The choice is still pending when its controller goes. Running the delay afterwards must
    // neither save it nor touch the destroyed object.
    controller.reset();
    scheduler->runAll();
    EXPECT_EQ(saved("tv_video_camera_id"), "");
}
