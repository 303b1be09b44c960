/*
 * Checks which camera CameraHub opens, how holders share a device, and how closing and listing
 * wait for each other. A ScriptedCameraBackend records the controllers it makes and how often each
 * is disposed, and a ManualScheduler holds back every delay until a test runs it, so the 450 ms
 * pauses are recorded and not waited for. Tests call use() first, then go through the helpers, or
 * hold a Started task when they need to look at the hub halfway through. The first test covers the
 * label functions alone, whose ranks order the cameras for recording.
 */
#include "core/CameraHub.h"

#include "core/AppError.h"
#include "core/CameraError.h"
#include "core/CameraLabels.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/ScriptedCameras.h"
#include "support/Started.h"

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;
using namespace std::chrono_literals;

namespace {

using Camera = ScriptedCameraBackend::Camera;
// A camera that refuses all of these cannot be opened at all. The set has no order; the order of
// the attempts comes from the hub.
const QSet<ResolutionClass> kEveryClass{ResolutionClass::high, ResolutionClass::veryHigh,
                                        ResolutionClass::medium, ResolutionClass::low};

class Hub : public ::testing::Test {
protected:
    // Has to run before anything else in a test, since backend and hub are null until then. The
    // list is built from the script and not through listCameras, so the backend's count of
    // enumerations stays at 0.
    void use(QList<Camera> cameras) {
        backend = std::make_shared<ScriptedCameraBackend>(std::move(cameras));
        hub = std::make_shared<CameraHub>(backend, scheduler);
        // Reads the cameras back from the backend because the parameter has been moved from.
        list = backend->cameras.isEmpty() ? QList<CameraDescription>() : [&] {
            QList<CameraDescription> all;
            for (const Camera& camera : backend->cameras) {
                all << CameraDescription{camera.name, camera.name.toUtf8()};
            }
            return all;
        }();
    }
    // Runs the task, letting the clock run every settle delay it waits for.
    template <typename T> auto drive(QCoro::Task<T>&& task) {
        Started<T> started(std::move(task));
        // A task may ask for a new delay after the last one has run, so both steps repeat. The
        // limit of 100 rounds turns a task that never ends into a failed expectation instead of a
        // hang.
        for (int round = 0; round < 100 && !started.done(); ++round) {
            started.settle(5);
            scheduler->runAll();
        }
        EXPECT_TRUE(started.done());
        // An exception from the task comes out here, which failureOf and the EXPECT_THROW checks
        // build on.
        return started.get();
    }
    CameraHub::Acquired acquire(const QString& preferred, CameraAcquireOptions options = {}) {
        return drive(hub->acquireBest(list, false, preferred, std::move(options)));
    }
    // Catches camera errors only; another kind of failure passes through and fails the test.
    // Success gives a text that matches no expected error.
    QString failureOf(const QString& preferred, CameraAcquireOptions options = {}) {
        try {
            acquire(preferred, std::move(options));
        } catch (const CameraError& error) {
            return error.description();
        }
        return "no failure";
    }
    // The cameras opened, in the order the hub tried them (first class of each).
    QStringList tried() const {
        QStringList names;
        for (const auto& made : backend->made) {
            // Each camera is tried with the high class first, so counting that class lists a
            // camera once per search.
            if (made->resolution == ResolutionClass::high) {
                names << made->camera;
            }
        }
        return names;
    }

    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<ScriptedCameraBackend> backend;
    std::shared_ptr<CameraHub> hub;
    QList<CameraDescription> list;
};

} // namespace

TEST(CameraLabels, NamesRanksAndMediaTypeErrors) {
    // The name is cut at the first < only when it contains a device path starting with \\?\, which
    // is why "Cam <HD>" stays whole.
    const QString path = "USB Camera <\\\\?\\usb#vid_0c45&pid_6366#6&1b2c#{e5323777}>";
    const struct {
        QString name;
        QString shown;
        bool blocks;
        // A lower rank is better for recording: 0 for AX-, 1 for Snap, 10 for others and 100 for
        // names that block recording. Blocking wins over the rest, and "USB Camera" must end there
        // or be followed by a space, so "USB Camera2" does not block.
        int rank;
    } cases[] = {
        {path, "USB Camera", true, 100},
        {"Cam <HD>", "Cam <HD>", false, 10},
        {"  Front Cam <x> \\\\?\\y", "Front Cam", false, 10},
        {"usb camera 2", "usb camera 2", true, 100},
        {"USB Camera2", "USB Camera2", false, 10},
        {"AX-Cam 2", "AX-Cam 2", false, 0},
        {"HD Snap", "HD Snap", false, 1},
        {"USB Camera Snap AX-", "USB Camera Snap AX-", true, 100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cameraDisplayName(c.name), c.shown) << c.name.toStdString();
        EXPECT_EQ(cameraLikelyBlocksRecording(c.name), c.blocks) << c.name.toStdString();
        EXPECT_EQ(cameraRecordingPreference(c.name), c.rank) << c.name.toStdString();
    }
    // The code word counts in capitals only, and "media type" alone is not enough. A message in
    // Chinese is recognised too.
    const struct {
        QString text;
        bool mediaType;
    } errors[] = {
        {"Failed: INVALIDMEDIATYPE", true},
        {"failed: invalidmediatype", false},
        {"The media type is not supported", true},
        {"Invalid media type for sink", true},
        {"media type", false},
        {QString::fromUtf8("无法设置媒体类型"), true},
        {"", false},
    };
    for (const auto& e : errors) {
        EXPECT_EQ(isCameraRecordMediaTypeError(e.text), e.mediaType) << e.text.toStdString();
    }
    EXPECT_TRUE(isCameraRecordMediaTypeError(
        std::make_exception_ptr(CameraError("Failed: INVALIDMEDIATYPE"))));
    // A null pointer has to be handled before any rethrow, as rethrowing it is undefined.
    EXPECT_FALSE(isCameraRecordMediaTypeError(std::exception_ptr()));
}

TEST_F(Hub, TwoHoldersShareADeviceThatTheLastReleaseClosesAndLetsSettle) {
    use({{.name = "Desk Cam"}});
    const auto first = acquire("Desk Cam");
    const auto second = acquire("Desk Cam");
    EXPECT_EQ(first.controller, second.controller);
    EXPECT_EQ(backend->opens("Desk Cam"), 1);

    // One holder remains, so this release neither closes the device nor starts a delay.
    drive(hub->release(first.controller));
    EXPECT_EQ(backend->made.front()->disposes, 0);
    EXPECT_TRUE(scheduler->delays.empty());

    // The last release closes the device; nothing else passes the gate for 450 ms.
    Started<void> closing(hub->release(second.controller));
    // Queued behind the release: it cannot enumerate until the settle delay has run.
    Started<QList<CameraDescription>> listing(hub->listCameras());
    closing.settle(5);
    EXPECT_EQ(backend->made.front()->disposes, 1);
    EXPECT_FALSE(closing.done());
    EXPECT_EQ(backend->enumerations, 0);
    ASSERT_EQ(scheduler->delays, (std::vector{450ms}));
    scheduler->runAll();
    ASSERT_TRUE(listing.settle());
    EXPECT_TRUE(closing.done());
    EXPECT_EQ(listing.get().size(), 1);

    // Released again, or nothing released: nothing happens.
    drive(hub->release(second.controller));
    drive(hub->release(nullptr));
    EXPECT_EQ(backend->made.front()->disposes, 1);
    EXPECT_TRUE(backend->eachDisposedOnce());
}

TEST_F(Hub, RecordingTriesThePreferredCameraThenTheBestRecorders) {
    use({{.name = "USB Camera", .refuses = kEveryClass},
         {.name = "Front", .refuses = kEveryClass},
         {.name = "AX-Cam 2", .refuses = kEveryClass},
         {.name = "Snap Cam", .refuses = kEveryClass}});
    EXPECT_EQ(failureOf("Front", {.forRecording = true}), "resolution not supported");
    // The preferred camera goes first whatever its rank; the others follow by rank 0, 1 and 100.
    EXPECT_EQ(tried(), (QStringList{"Front", "AX-Cam 2", "Snap Cam", "USB Camera"}));
    // Each camera was asked for every class in turn, 450 ms apart, and closed each time.
    EXPECT_EQ(backend->made.size(), 16u);
    EXPECT_EQ(backend->made[1]->resolution, ResolutionClass::veryHigh);
    EXPECT_EQ(backend->made[3]->resolution, ResolutionClass::low);
    // Four cameras times four classes give 16 attempts, and each is followed by a pause, the last
    // one included.
    EXPECT_EQ(scheduler->delays, std::vector<std::chrono::milliseconds>(16, 450ms));
    EXPECT_TRUE(backend->eachDisposedOnce());

    // Cleared so that tried() sees just the next search, which is not for recording and keeps the
    // listed order.
    backend->made.clear();
    EXPECT_EQ(failureOf(""), "resolution not supported");
    EXPECT_EQ(tried(), (QStringList{"USB Camera", "Front", "AX-Cam 2", "Snap Cam"}));
}

TEST_F(Hub, FallbacksAcrossClassesAndCameras) {
    use({{.name = "Old Cam", .refuses = {ResolutionClass::high}},
         {.name = "Busy Cam", .refuses = kEveryClass, .refusalText = "device busy"}});
    // One refused class, then very high opens 450 ms later.
    const auto opened = acquire("Old Cam");
    EXPECT_EQ(opened.camera.name, "Old Cam");
    EXPECT_EQ(backend->made.size(), 2u);
    EXPECT_EQ(backend->made[1]->resolution, ResolutionClass::veryHigh);
    EXPECT_EQ(scheduler->delays, (std::vector{450ms}));

    // The preferred camera refuses: the next one opens; when none can, the open one is shared.
    const auto busy = acquire("Busy Cam");
    EXPECT_EQ(busy.camera.name, "Old Cam");
    EXPECT_EQ(busy.controller, opened.controller);
    EXPECT_EQ(backend->opens("Old Cam"), 1);
    EXPECT_EQ(backend->openNames(), QStringList{"Old Cam"});

    // Everything excluded, or nothing listed.
    EXPECT_EQ(failureOf("", {.excludeNames = {"Old Cam", "Busy Cam"}}), "no cameras left");
    list.clear();
    EXPECT_EQ(failureOf(""), "no cameras");
}

TEST_F(Hub, NothingOpenAndNothingToShare) {
    use({{.name = "Cam A", .refuses = kEveryClass, .refusalText = "in use"},
         {.name = "Cam B", .otherFailure = "driver_crashed"}});
    // The refusal's own text reaches the caller. Cam B is excluded so that its other kind of
    // failure does not end the search.
    EXPECT_EQ(failureOf("Cam A", {.excludeNames = {"Cam B"}}), "in use");
    // A failure that is not a camera error ends the search at once.
    backend->made.clear();
    EXPECT_THROW(acquire("Cam B"), AppError);
    // One controller only: no further class was tried, and Cam A was not used as a fallback.
    EXPECT_EQ(backend->made.size(), 1u);
    EXPECT_TRUE(backend->eachDisposedOnce());
}

TEST_F(Hub, AFailingActionDoesNotBlockTheGate) {
    use({{.name = "Cam"}});
    const auto held = acquire("Cam");
    // The device closes and settles while an enumeration that fails and one that works queue.
    Started<void> closing(hub->release(held.controller));
    Started<QList<CameraDescription>> failing(hub->listCameras());
    Started<QList<CameraDescription>> next(hub->listCameras());
    // Can be set this late because both enumerations still wait behind the release. The first in
    // the queue takes the failure.
    backend->failNextEnumerations = 1;
    EXPECT_EQ(backend->enumerations, 0);
    scheduler->runAll();
    ASSERT_TRUE(next.settle());
    EXPECT_THROW(failing.get(), CameraError);
    EXPECT_EQ(next.get().size(), 1);
    // The failed enumeration counts as well, so both got their turn.
    EXPECT_EQ(backend->enumerations, 2);
}

TEST_F(Hub, TwoHundredOpensAndReleasesDisposeEveryControllerOnce) {
    use({{.name = "Photo"}, {.name = "AX-Video"}});
    // Both cameras are open at once in each round and fully released after it. Nothing is reused
    // between rounds, hence 200 times 2 controllers.
    for (int round = 0; round < 200; ++round) {
        const auto photo = acquire("Photo");
        const auto video = acquire("AX-Video", {.forRecording = true});
        drive(hub->release(photo.controller));
        drive(hub->release(video.controller));
    }
    EXPECT_EQ(backend->made.size(), 400u);
    EXPECT_TRUE(backend->eachDisposedOnce());
    EXPECT_TRUE(backend->openNames().isEmpty());
}
