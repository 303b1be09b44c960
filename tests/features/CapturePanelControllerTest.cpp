/*
 * Exercises the photo and video capture panels against scripted cameras, from opening a device to
 * the file that ends up under the media folder. A test calls use() to set up the cameras and their
 * shared hub, then make() to build a panel whose log lines and camera choices are recorded, then
 * usually boot(). Panels borrow cameras from the hub and give them back when destroyed. Time is a
 * manual scheduler: until() and finish() run every delay as they wait, so tests that watch a
 * recording's seconds must step the clock themselves.
 */
#include "controllers/capture/CameraPanelController.h"
#include "controllers/capture/VideoPanelController.h"
#include "support/HostTools.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/ScriptedCameras.h"
#include "support/Started.h"
#include "support/TestClip.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;
using namespace std::chrono_literals;

namespace {

using Camera = ScriptedCameraBackend::Camera;

// The defaulted comparison lets the tests find and count whole lines, so a right text with the
// wrong error flag does not match.
struct LogLine {
    QString message;
    bool isError;
    bool operator==(const LogLine&) const = default;
};

class Capture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    // Cameras given back by panels that are gone close and settle before the test ends.
    void TearDown() override {
        // Panels are locals of the test body and are already destroyed here, but their cameras may
        // close after a delay, so the clock has to be run. The backend is null when a test ends
        // before calling use().
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                scheduler->runAll();
                return scheduler->pending.empty() && (!backend || backend->openNames().isEmpty());
            },
            5000));
        QCoreApplication::processEvents();
    }

    // Must come before make(), because each panel copies the hub pointer as it stands at that
    // moment.
    void use(QList<Camera> cameras) {
        backend = std::make_shared<ScriptedCameraBackend>(std::move(cameras));
        hub = std::make_shared<CameraHub>(backend, scheduler);
    }
    CaptureEnvironment environment() {
        return {.hub = hub,
                .scheduler = scheduler,
                .mediaRoot = root.path(),
                .pickFile = [this](bool video) -> QCoro::Task<QString> {
                    picks << video;
                    co_return picked;
                }};
    }
    template <typename Panel> std::unique_ptr<Panel> make(CaptureProps props) {
        auto panel = std::make_unique<Panel>(environment(), L10n("en"), props);
        // Connected after construction, so the recorded lines start with what the panel does from
        // boot() on.
        QObject::connect(panel.get(), &CapturePanelController::log,
                         [this](const QString& m, bool e) {
                             log.push_back({m, e});
                         });
        QObject::connect(panel.get(), &CapturePanelController::cameraChosen,
                         [this](const QString& name) { chosen << name; });
        return panel;
    }
    // Turns the event loop and lets the clock run every delay until `done` holds.
    bool until(const std::function<bool()>& done) {
        // The clock is run at each poll because one finished step often schedules the next. The
        // limit of 20 seconds is real time, for work such as video conversion.
        return QTest::qWaitFor(
            [&] {
                scheduler->runAll();
                return done();
            },
            20000);
    }
    template <typename T> void finish(QCoro::Task<T>&& task) {
        Started<T> started(std::move(task));
        // A failed ASSERT leaves finish() but not the test that called it, which goes on with its
        // next line.
        ASSERT_TRUE(until([&] { return started.done(); }));
        started.get();
    }
    bool logged(const QString& message, bool isError) const {
        return std::find(log.begin(), log.end(), LogLine{message, isError}) != log.end();
    }
    // Red on the left and blue on the right, so a picture made from it shows whether it was turned
    // and which way.
    static QImage halves() {
        QImage frame(1280, 720, QImage::Format_RGB32);
        QPainter painter(&frame);
        painter.fillRect(0, 0, 640, 720, Qt::red);
        painter.fillRect(640, 0, 640, 720, Qt::blue);
        return frame;
    }

    QTemporaryDir root;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<ScriptedCameraBackend> backend;
    std::shared_ptr<CameraHub> hub;
    std::vector<LogLine> log;
    QStringList chosen;
    QString picked;
    // One entry for each time a file was asked for: false for a photo, true for a video. An empty
    // list proves that no dialog would have opened.
    QList<bool> picks;
};

} // namespace

TEST_F(Capture, APhotoIsTurnedAndCutFromTheCentreOfTheFrame) {
    use({{.name = "Desk Cam", .frame = halves()}});
    // Turned once, the 1280x720 frame is 720 wide and 1280 high. The largest 3:4 piece of that is
    // 720x960, which is then enlarged to 768x1024.
    auto panel = make<CameraPanelController>(
        {.preferredCameraId = "Desk Cam", .resolutionId = "768x1024", .rotateTurns = 1});
    QStringList photos;
    QObject::connect(panel.get(), &CameraPanelController::photoReady,
                     [&](const QString& path) { photos << path; });
    panel->boot();
    ASSERT_TRUE(until([&] { return panel->hasLiveCamera(); }));
    EXPECT_TRUE(logged("Cameras: 1", false));
    EXPECT_TRUE(logged(QString::fromUtf8("Photo cam: Desk Cam 768×1024"), false));

    finish(panel->capturePhoto());
    ASSERT_EQ(photos.size(), 1);
    EXPECT_TRUE(photos[0].startsWith(QDir(root.path()).filePath("photos/")));
    EXPECT_TRUE(photos[0].endsWith(".jpg"));
    const QImage photo(photos[0]);
    ASSERT_EQ(photo.size(), QSize(768, 1024));
    // Turned clockwise, the left (red) half of the frame is on top.
    EXPECT_GT(qRed(photo.pixel(384, 20)), 200);
    // The colours meet at half height, row 512, so rows 20 and 1000 lie well inside their halves.
    // The threshold of 200 leaves room for JPEG loss.
    EXPECT_GT(qBlue(photo.pixel(384, 1000)), 200);
    EXPECT_TRUE(logged("photo: " + QFileInfo(photos[0]).fileName(), false));

    // At the limit nothing is taken and nothing is asked.
    panel->update({.preferredCameraId = "Desk Cam",
                   .resolutionId = "768x1024",
                   .rotateTurns = 1,
                   .count = 1});
    // The count of 1 given to update() already meets the limit of 1. Capture and import both check
    // it first, which gives the two equal log lines counted below.
    finish(panel->capturePhoto());
    finish(panel->importPhoto());
    EXPECT_EQ(photos.size(), 1);
    EXPECT_TRUE(picks.isEmpty());
    EXPECT_EQ(std::count(log.begin(), log.end(), LogLine{"photo limit 1", true}), 2);
}

TEST_F(Capture, AnImportIsNotTurnedAndBytesThatDoNotDecodeStayAsTheyAre) {
    // No camera is needed for an import, and this panel is not even booted.
    use({});
    auto panel = make<CameraPanelController>({.resolutionId = "640x480", .rotateTurns = 1});
    QStringList photos;
    QObject::connect(panel.get(), &CameraPanelController::photoReady,
                     [&](const QString& path) { photos << path; });
    picked = root.filePath("wide.png");
    ASSERT_TRUE(halves().save(picked));
    finish(panel->importPhoto());
    ASSERT_EQ(photos.size(), 1);
    const QImage photo(photos[0]);
    EXPECT_EQ(photo.size(), QSize(640, 480));
    // Had the picture been turned, red would end at row 240 and this point would be blue. Upright,
    // the left side stays red down the full height.
    EXPECT_GT(qRed(photo.pixel(20, 240)), 200);

    picked = root.filePath("notes.txt");
    QFile notes(picked);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();
    // Content that cannot be decoded is not rejected: the bytes are stored unchanged, though the
    // new file still gets a .jpg name.
    finish(panel->importPhoto());
    ASSERT_EQ(photos.size(), 2);
    EXPECT_TRUE(photos[1].endsWith(".jpg"));
    QFile stored(photos[1]);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), "not a picture");
    EXPECT_EQ(picks, (QList<bool>{false, false}));

    // An empty path means that nothing was picked, and the import then adds no photo.
    picked.clear();
    finish(panel->importPhoto());
    EXPECT_EQ(photos.size(), 2);
}

TEST_F(Capture, CaptureStartsTheCameraOrSaysWhyItCannot) {
    // The camera refuses each of these resolution classes, so trying a lower one cannot rescue the
    // start.
    const QSet<ResolutionClass> every{ResolutionClass::high, ResolutionClass::veryHigh,
                                      ResolutionClass::medium, ResolutionClass::low};
    use({{.name = "Broken Cam", .refuses = every, .refusalText = "device busy"}});
    auto panel = make<CameraPanelController>({.resolutionId = "640x480"});
    panel->boot();
    // No live camera will appear here, so the wait is for the panel to stop being busy once it has
    // its camera list.
    ASSERT_TRUE(until([&] { return !panel->busy() && !panel->cameras().isEmpty(); }));
    EXPECT_EQ(panel->statusText(), "device busy");
    EXPECT_TRUE(logged("photo cam start failed: device busy", true));
    // Capture first tries to start the camera again. It still refuses, so no picture is taken and
    // the log says what is missing.
    finish(panel->capturePhoto());
    EXPECT_TRUE(logged("start camera first", true));

    // A device shared with the video panel that records is not photographed.
    backend->find("Broken Cam")->refuses.clear();
    // With the refusals gone, one call both starts the camera and takes the picture.
    finish(panel->capturePhoto());
    ASSERT_TRUE(panel->hasLiveCamera());
    EXPECT_EQ(backend->made.back()->pictures, 1);
    // Recording is started on the camera itself, the way another panel sharing the device would do
    // it, so the photo panel has to ask the device and not its own state.
    finish(panel->camera()->startVideoRecording());
    finish(panel->capturePhoto());
    EXPECT_TRUE(logged("cannot capture while recording", true));
    // Still one picture: the refusal came before the camera was asked to take another.
    EXPECT_EQ(backend->made.back()->pictures, 1);

    // The device gives up while open: it is let go and the placeholder says why.
    emit panel->camera()->failed("device unplugged");
    // The signal is handled directly, so the panel has let go of the camera by the time emit
    // returns.
    EXPECT_FALSE(panel->hasLiveCamera());
    EXPECT_EQ(panel->statusText(), "device unplugged");
    EXPECT_TRUE(logged("photo cam failed: device unplugged", true));
}

TEST_F(Capture, TheConfiguredCameraMissingOrRefusingFallsBackToAnother) {
    use({{.name = "Front Cam"}, {.name = "Side Cam"}});
    auto missing = make<CameraPanelController>({.preferredCameraId = "Gone Cam"});
    missing->boot();
    ASSERT_TRUE(until([&] { return missing->hasLiveCamera(); }));
    // The fallback is announced through cameraChosen, which lets the owner of the panel learn the
    // name really in use.
    EXPECT_EQ(chosen, QStringList{"Front Cam"});
    // The first panel has to be gone, and its delayed close run, before the second starts, so that
    // both halves begin with free cameras.
    missing.reset();
    scheduler->runAll();

    chosen.clear();
    backend->find("Side Cam")->refuses = {ResolutionClass::high, ResolutionClass::veryHigh,
                                          ResolutionClass::medium, ResolutionClass::low};
    auto refusing = make<CameraPanelController>({.preferredCameraId = "Side Cam"});
    refusing->boot();
    ASSERT_TRUE(until([&] { return refusing->hasLiveCamera(); }));
    EXPECT_EQ(chosen, QStringList{"Front Cam"});
    // Logged as information and not as an error, because the panel did end up with a working
    // camera.
    EXPECT_TRUE(logged(
        QString::fromUtf8("photo cam fallback: Side Cam → Front Cam (device busy/unsupported)"),
        false));
}

TEST_F(Capture, RotationAndQuickRestarts) {
    use({{.name = "Desk Cam"}});
    auto panel = make<CameraPanelController>({.resolutionId = "640x480"});
    QList<int> turns;
    QObject::connect(panel.get(), &CapturePanelController::rotationChanged,
                     [&](int t) { turns << t; });
    panel->boot();
    ASSERT_TRUE(until([&] { return panel->hasLiveCamera(); }));
    // Four quarter turns come back to the start, so the value runs 1, 2, 3 and then 0, not 4.
    for (int i = 0; i < 4; ++i) {
        panel->rotateClockwise();
    }
    EXPECT_EQ(turns, (QList<int>{1, 2, 3, 0}));
    for (const char* degrees : {"90", "180", "270", "0"}) {
        EXPECT_TRUE(logged(QString::fromUtf8("Rotated %1°").arg(degrees), false));
    }

    // A new resolution, then a new camera epoch: one full restart, the older one stops.
    scheduler->delays.clear();
    panel->chooseResolution("768x1024");
    panel->update({.resolutionId = "768x1024", .cameraEpoch = 1});
    // The old camera may still count as live when the restart begins, so the wait also asks for
    // the panel to be idle.
    ASSERT_TRUE(until([&] { return panel->hasLiveCamera() && !panel->busy(); }));
    // Two openings in total: one from boot() and one for both changes together.
    EXPECT_EQ(backend->opens("Desk Cam"), 2);
    EXPECT_EQ(scheduler->delays, (std::vector{450ms, 400ms}));
    EXPECT_EQ(panel->preset().id, "768x1024");
    // The first camera was given back once, although two restarts were asked for.
    EXPECT_EQ(backend->made.front()->disposes, 1);
}

TEST_F(Capture, ARecordingOfTheSetLengthBecomesAClipOfThePresetSize) {
    // The scripted camera hands over this file as its recording, so the panel has a real video to
    // convert.
    const QString clip = root.filePath("camera-clip.mp4");
    TESSIVANE_REQUIRE_TOOL("ffmpeg");
    ASSERT_TRUE(makeTestClip(clip));
    use({{.name = "AX-Video", .recordingFile = clip}});
    auto panel = make<VideoPanelController>(
        {.resolutionId = "640x480", .rotateTurns = 1, .recordingSeconds = 3});
    QStringList videos;
    QList<bool> recording;
    QObject::connect(panel.get(), &VideoPanelController::videoReady,
                     [&](const QString& path) { videos << path; });
    QObject::connect(panel.get(), &VideoPanelController::recordingChanged,
                     [&](bool on) { recording << on; });
    panel->boot();
    ASSERT_TRUE(until([&] { return panel->hasLiveCamera(); }));
    // The video panel holds its first opening back by 300 ms.
    EXPECT_EQ(scheduler->delays.front(), 300ms);
    // Drops signals sent while the panel was starting, so the list holds just those of the
    // recording.
    recording.clear();

    Started<void> toggling(panel->toggleRecord());
    // settle() leaves the recording's ticks due, where finish() would run them while it waits and
    // the seconds could not be seen from 0.
    ASSERT_TRUE(toggling.settle());
    EXPECT_TRUE(panel->recording());
    EXPECT_EQ(recording, QList<bool>{true});
    EXPECT_EQ(std::pair(panel->elapsed(), panel->remaining()), std::pair(0, 3));
    EXPECT_FALSE(panel->controlsEnabled());
    // Each run of the clock moves one second from remaining to elapsed: 0 and 3, then 1 and 2,
    // then 2 and 1.
    scheduler->runAll();
    EXPECT_EQ(std::pair(panel->elapsed(), panel->remaining()), std::pair(1, 2));
    scheduler->runAll();
    EXPECT_EQ(std::pair(panel->elapsed(), panel->remaining()), std::pair(2, 1));
    // Camera changes wait for the end of the recording.
    panel->update({.resolutionId = "768x1024", .rotateTurns = 1, .recordingSeconds = 3});
    // Applied at once, the new size would restart the camera in the middle of the clip, so the old
    // preset stays in force.
    EXPECT_EQ(panel->preset().id, "640x480");
    // The third tick uses up the set length and ends the recording without a second toggle.
    scheduler->runAll();
    ASSERT_TRUE(until([&] { return !videos.isEmpty(); }));
    // The clip may be announced before the panel leaves the recording state, so this is waited for
    // separately.
    EXPECT_TRUE(until([&] { return !panel->recording(); }));
    EXPECT_EQ(recording, (QList<bool>{true, false}));
    EXPECT_TRUE(videos[0].startsWith(QDir(root.path()).filePath("videos/")));
    EXPECT_EQ(videoSizeOf(videos[0]), QSize(640, 480));
    EXPECT_TRUE(logged("recording 3s...", false));
    EXPECT_TRUE(logged("video: " + QFileInfo(videos[0]).fileName(), false));
    // The camera's own file is left where it is, and the clip under videos/ is a separate one.
    EXPECT_TRUE(QFile::exists(clip));

    // With one video the limit holds for recording and import alike.
    panel->update({.resolutionId = "640x480", .rotateTurns = 1, .count = 1});
    finish(panel->toggleRecord());
    finish(panel->importVideo());
    EXPECT_EQ(std::count(log.begin(), log.end(), LogLine{"video limit 1", true}), 2);
}

TEST_F(Capture, ACameraThatCannotRecordIsReplacedByTheBestOther) {
    // AX-Cam opens normally and fails just when a recording is started, so the fault cannot be
    // noticed at boot.
    use({{.name = "AX-Cam", .recordError = "Failed: INVALIDMEDIATYPE"},
         {.name = "USB Camera"},
         {.name = "HD Snap"}});
    auto panel = make<VideoPanelController>({.preferredCameraId = "AX-Cam"});
    panel->boot();
    ASSERT_TRUE(until([&] { return panel->hasLiveCamera(); }));
    // Forgets any choice announced at boot, so what follows is the replacement alone.
    chosen.clear();
    // The clock's ticks stay due while the replacement opens, so the badge is seen from 0.
    Started<void> toggling(panel->toggleRecord());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Delays below one second, such as those for closing and opening cameras, are run,
            // while the one-second ticks stay due. until() would run those too and the elapsed
            // time could pass 0.
            scheduler->runShorterThan(1s);
            return toggling.done();
        },
        20000));
    EXPECT_TRUE(logged("record unsupported on AX-Cam, switching camera...", false));
    // HD Snap is taken although USB Camera stands before it in the list, so the choice goes by
    // suitability for recording and not by position.
    EXPECT_EQ(chosen, QStringList{"HD Snap"});
    EXPECT_TRUE(panel->recording());
    EXPECT_EQ(panel->elapsed(), 0);
    EXPECT_TRUE(logged("Video cam: HD Snap 640\u00d7480", false));
    // Import is refused while it records; the second toggle stops it.
    finish(panel->importVideo());
    EXPECT_TRUE(logged("cannot import while recording", true));
    finish(panel->toggleRecord());
    EXPECT_FALSE(panel->recording());

    // When the replacement fails too, the attempt ends.
    backend->find("HD Snap")->recordError = "media type not supported";
    backend->find("USB Camera")->recordError = "media type not supported";
    // The first part logged messages too, so the log is emptied to make sure that the error found
    // below belongs to this attempt.
    log.clear();
    // The error text checked below is AX-Cam's and not the one given to the other two, so it comes
    // from the replacement and USB Camera is not tried after it.
    finish(panel->toggleRecord());
    EXPECT_FALSE(panel->recording());
    // HD Snap refuses, the best other (AX-Cam) refuses as well.
    EXPECT_TRUE(logged("record start failed: Failed: INVALIDMEDIATYPE", true));
}

TEST_F(Capture, AnImportedVideoIsCroppedButNeverTurned) {
    use({});
    picked = root.filePath("noext");
    TESSIVANE_REQUIRE_TOOL("ffmpeg");
    ASSERT_TRUE(makeTestClip(root.filePath("clip.mp4")));
    // The content is a real video but the name has no extension, so the .mp4 ending of the stored
    // file cannot have been copied from the source.
    ASSERT_TRUE(QFile::rename(root.filePath("clip.mp4"), picked));
    auto panel = make<VideoPanelController>({.resolutionId = "640x480", .rotateTurns = 1});
    QStringList videos;
    QObject::connect(panel.get(), &VideoPanelController::videoReady,
                     [&](const QString& path) { videos << path; });
    finish(panel->importVideo());
    ASSERT_EQ(videos.size(), 1);
    EXPECT_TRUE(videos[0].endsWith(".mp4"));
    EXPECT_EQ(videoSizeOf(videos[0]), QSize(640, 480));
    EXPECT_EQ(picks, QList<bool>{true});
    // The result measures 640x480 whether or not it was turned, so the size proves nothing about
    // rotation. The test looks for the log line about orientation instead.
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const LogLine& line) {
        return line.message.startsWith("video orient");
    }));
}

TEST_F(Capture, TwoHundredPanelsOpenAndGiveBackTheirCameras) {
    use({{.name = "Photo Cam"}, {.name = "AX-Video"}});
    // Both panels are destroyed at the end of each round, and the next one asks for the same two
    // devices straight away, while the earlier ones may still be closing.
    for (int round = 0; round < 200; ++round) {
        auto photo = make<CameraPanelController>({.preferredCameraId = "Photo Cam"});
        auto video = make<VideoPanelController>({.preferredCameraId = "AX-Video"});
        photo->boot();
        video->boot();
        ASSERT_TRUE(until([&] { return photo->hasLiveCamera() && video->hasLiveCamera(); }));
    }
    // Runs what the last round left behind, since cameras can close after their panel is gone.
    scheduler->runUntilIdle();
    ASSERT_TRUE(until([&] { return backend->openNames().isEmpty(); }));
    // Two cameras in each of 200 rounds make 400. A panel that reused or reopened a device would
    // change the number.
    EXPECT_EQ(backend->made.size(), 400u);
    EXPECT_TRUE(backend->eachDisposedOnce());
}

TEST_F(Capture, TheVideoPanelRecordsWithTheBestCameraAndHoldsStillWhileARecordingEnds) {
    const QString clip = root.filePath("camera-clip.mp4");
    TESSIVANE_REQUIRE_TOOL("ffmpeg");
    ASSERT_TRUE(makeTestClip(clip));
    // AX-Video is listed second on purpose, so that taking the first camera would fail the check
    // on the selected name.
    use({{.name = "Desk Cam"}, {.name = "AX-Video", .recordingFile = clip}});
    // No camera saved: the one that records best, not the first listed.
    auto panel = make<VideoPanelController>({.resolutionId = "640x480", .recordingSeconds = 3});
    QStringList videos;
    QObject::connect(panel.get(), &VideoPanelController::videoReady,
                     [&](const QString& path) { videos << path; });
    panel->boot();
    ASSERT_TRUE(until([&] { return panel->hasLiveCamera(); }));
    EXPECT_EQ(panel->selectedName(), "AX-Video");

    // Stop, then a second Stop and a Record while the clip is being made: one clip.
    Started<void> recording(panel->toggleRecord());
    ASSERT_TRUE(recording.settle());
    // The stop is started but not waited for, so the panel stays in its saving state while the
    // next lines look at it and toggle again.
    Started<void> stopping(panel->toggleRecord());
    EXPECT_TRUE(panel->saving());
    EXPECT_FALSE(panel->controlsEnabled());
    // While the clip is being saved a toggle does nothing: neither call may stop a second time or
    // begin a new recording.
    finish(panel->toggleRecord());
    finish(panel->toggleRecord());
    ASSERT_TRUE(until([&] { return stopping.done(); }));
    EXPECT_FALSE(panel->saving());
    EXPECT_FALSE(panel->recording());
    // A second clip here would mean that one of the extra toggles had been acted on.
    EXPECT_EQ(videos.size(), 1);
}

TEST_F(Capture, ACameraThatFailsDuringARecordingEndsIt) {
    use({{.name = "AX-Video"}});
    auto panel = make<VideoPanelController>({.resolutionId = "640x480", .recordingSeconds = 10});
    QList<bool> recording;
    QObject::connect(panel.get(), &VideoPanelController::recordingChanged,
                     [&](bool on) { recording << on; });
    panel->boot();
    ASSERT_TRUE(until([&] { return panel->hasLiveCamera(); }));
    Started<void> starting(panel->toggleRecord());
    // The clock is not run from here on, so the recording cannot end because its ten seconds are
    // over.
    ASSERT_TRUE(starting.settle());
    ASSERT_TRUE(panel->recording());
    // No file was scripted for this camera, and none is needed: the failure must end the recording
    // by itself, without a stop from the user.
    emit panel->camera()->failed("device unplugged");
    EXPECT_FALSE(panel->recording());
    EXPECT_EQ(recording.last(), false);
    // The panel must be usable again, or the user could not pick another camera after the failure.
    EXPECT_TRUE(panel->controlsEnabled());
    EXPECT_TRUE(logged("video cam failed: device unplugged", true));
}
