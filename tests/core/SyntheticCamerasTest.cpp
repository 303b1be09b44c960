/*
 * Takes one synthetic camera through its whole life: a picture is refused before initialize, then
 * come the preview, a still picture, a recording and dispose, after which initialize is refused as
 * well. Each call is awaited before the next, because every step depends on the state the one
 * before it left.
 */
#include "core/platform/SyntheticCameras.h"

#include "core/CameraError.h"
#include "support/Await.h"
#include "support/TestClip.h"

#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTest>
#include <QVideoSink>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

// The synthetic cameras stand in for webcams on machines without any: their pictures and
// recordings are real files of the moving pattern.
TEST(SyntheticCameras, PreviewPictureAndRecordingAreReal) {
    SyntheticCameraBackend backend;
    const auto cameras = await(backend.listCameras());
    ASSERT_EQ(cameras.size(), 2);
    EXPECT_EQ(cameras[0].name, "Synthetic Photo Cam");
    EXPECT_EQ(cameras[1].name, "AX-Synthetic Video");

    const auto camera = backend.createController(cameras[1], ResolutionClass::high, false);
    EXPECT_THROW(await(camera->takePicture()), CameraError);
    await(camera->initialize());
    EXPECT_TRUE(camera->isInitialized());
    EXPECT_EQ(camera->previewSize(), QSize(1280, 720));
    int frames = 0;
    // The counter runs on for as long as the preview does, and the recording part below uses it
    // again.
    QObject::connect(camera->previewSink(), &QVideoSink::videoFrameChanged, [&] { ++frames; });
    // A second frame shows that the preview keeps moving and did not stop after its first picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames >= 2; }, 3000));

    const QString picture = await(camera->takePicture());
    EXPECT_EQ(QImage(picture).size(), QSize(1280, 720));
    // The camera leaves its files behind, so the test deletes the picture here and the clip
    // further down.
    QFile::remove(picture);

    if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) {
        // Without ffmpeg (a Windows test run) the camera says so rather than record nothing.
        EXPECT_THROW(await(camera->startVideoRecording()), CameraError);
        EXPECT_FALSE(camera->isRecordingVideo());
    } else {
        await(camera->startVideoRecording());
        EXPECT_TRUE(camera->isRecordingVideo());
        const int before = frames;
        // Lets four more frames go by before stopping, so that the clip has content whose size can
        // be read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return frames >= before + 4; }, 3000));
        const QString clip = await(camera->stopVideoRecording());
        EXPECT_FALSE(camera->isRecordingVideo());
        EXPECT_EQ(videoSizeOf(clip), QSize(1280, 720));
        QFile::remove(clip);
    }

    await(camera->dispose());
    EXPECT_FALSE(camera->isInitialized());
    EXPECT_THROW(await(camera->initialize()), CameraError);
}
