/*
 * Covers the media gallery and the parts around it: tile sizes, download and delete, the choice
 * between a local file and a remote address, video stills, and the rotated camera preview. Files
 * are made in temporary folders, with ffmpeg for the clips, and pictures are checked by size or by
 * a few pixels. Downloads land in the system's download location, so that test removes its copy
 * before and after use.
 */
#include "features/workstation/widgets/MediaGallery.h"

#include "core/VideoPoster.h"
#include "features/shared/MediaThumbnail.h"
#include "features/workstation/widgets/CameraPreviewBox.h"
#include "features/workstation/widgets/InlineVideoPlayer.h"
#include "support/Await.h"
#include "support/HostTools.h"
#include "support/RecordingLauncher.h"
#include "support/TestClip.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

LocalMedia medium(const QString& id, const QString& type, const QString& path,
                  const QString& remote = {}) {
    return {.id = id, .productId = "p", .type = type, .localPath = path, .remoteUrl = remote};
}

// The order matters to the caller, which picks buttons by index: Download then Delete, medium
// after medium.
QList<QAbstractButton*> actionsOf(QWidget* gallery) {
    return gallery->findChildren<QAbstractButton*>();
}

} // namespace

TEST(MediaGallery, TilesFlowThreeToARowAndAnEmptyGalleryTakesNoSpace) {
    // Three tiles and two 8 px gaps fill 400 exactly: 3 × 128 + 16. The same sum gives 28 for 100
    // and about 661 for 2000, so the lower limit of 72 and the upper limit of 280 take over.
    EXPECT_EQ(MediaGallery::tileWidth(400), 128);
    EXPECT_EQ(MediaGallery::tileWidth(100), 72);
    EXPECT_EQ(MediaGallery::tileWidth(2000), 280);

    MediaGallery empty({}, 4 / 3.0, L10n("en"), std::make_shared<RecordingLauncher>());
    EXPECT_FALSE(empty.isVisibleTo(nullptr));
    EXPECT_EQ(empty.heightForWidth(400), 0);
}

TEST(MediaGallery, DeleteAndDownload) {
    QTemporaryDir dir;
    const QString photo = dir.filePath("shot.jpg");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(photo));
    MediaGallery gallery({medium("m1", "photo", photo), medium("m2", "photo", "https://x/p.jpg")},
                         4 / 3.0, L10n("en"), std::make_shared<RecordingLauncher>());
    gallery.resize(400, 400);
    gallery.show();
    QStringList removed;
    QObject::connect(&gallery, &MediaGallery::removeRequested,
                     [&](const QString& id) { removed << id; });
    const auto buttons = actionsOf(&gallery);
    ASSERT_EQ(buttons.size(), 4);
    EXPECT_EQ(buttons[0]->text(), "Download");
    EXPECT_EQ(buttons[1]->text(), "Delete");

    // Download copies the file into the export folder, again replacing the copy.
    const QString saved = QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
                              .filePath("shot.jpg");
    QFile::remove(saved);
    buttons[0]->click();
    ASSERT_TRUE(QFile::exists(saved));
    // The source turns from green to red under the same name, so the colour of the copy tells
    // whether the second download replaced the first.
    picture.fill(Qt::darkRed);
    ASSERT_TRUE(picture.save(photo));
    buttons[0]->click();
    // A threshold is used because JPEG is lossy; dark red has a red part of 128, dark green has
    // none.
    EXPECT_EQ(QImage(saved).pixelColor(5, 5).red() > 100, true);
    QFile::remove(saved);

    // A medium known only by its address is not downloaded.
    const auto before = QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
                            .entryList(QDir::Files);
    // Index 2 is the Download button of the second medium. Comparing the folder's listing before
    // and after catches a stray file of any name.
    buttons[2]->click();
    EXPECT_EQ(QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
                  .entryList(QDir::Files),
              before);

    buttons[1]->click();
    // Delete just emits the id; the gallery leaves the file on disk, and removing it is up to
    // whoever handles the signal.
    EXPECT_EQ(removed, QStringList{"m1"});
    EXPECT_TRUE(QFile::exists(photo));
}

TEST(MediaGallery, PicturesComeFromTheFileOrTheNetwork) {
    QTemporaryDir dir;
    const QString file = dir.filePath("a.jpg");
    // The file does not exist yet during the loop: the second medium therefore falls back to its
    // remote address, while the third, having none, keeps its local path even though nothing is
    // there.
    const struct {
        LocalMedia medium;
        bool remote;
        QString location;
    } cases[] = {
        {medium("1", "photo", "https://shop.example/a.jpg"), true, "https://shop.example/a.jpg"},
        {medium("2", "photo", file, "https://cdn.example/a.jpg"), true,
         "https://cdn.example/a.jpg"},
        {medium("3", "tryon", file), false, file},
    };
    for (const auto& c : cases) {
        const MediaSource source = MediaSource::of(c.medium);
        EXPECT_EQ(source.remote, c.remote) << c.medium.id.toStdString();
        EXPECT_EQ(source.location, c.location) << c.medium.id.toStdString();
    }
    // With the file in place the local copy wins.
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_FALSE(MediaSource::of(cases[1].medium).remote);
}

TEST(MediaGallery, VideoStillsAndAMissingVideo) {
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mp4");
    TESSIVANE_REQUIRE_TOOL("ffmpeg");
    ASSERT_TRUE(makeTestClip(clip));
    const QImage still = await(videoPosterFrame(clip));
    EXPECT_EQ(still.size(), QSize(320, 240));
    // A clip of 300 ms gives its first frame.
    const QString shortClip = dir.filePath("short.mp4");
    // At 10 frames a second, 0.3 s makes just three frames, so a still taken further into the clip
    // would find nothing.
    ASSERT_EQ(QProcess::execute("ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                           "testsrc=duration=0.3:size=160x120:rate=10", "-c:v",
                                           "libx264", "-pix_fmt", "yuv420p", shortClip}),
              0);
    EXPECT_EQ(await(videoPosterFrame(shortClip)).size(), QSize(160, 120));
    // A missing file gives a null image rather than an exception, so callers can test the result.
    EXPECT_TRUE(await(videoPosterFrame(dir.filePath("gone.mp4"))).isNull());

    InlineVideoPlayer missing(dir.filePath("gone.mp4"));
    EXPECT_EQ(missing.error(), "file_missing");
    EXPECT_FALSE(missing.playing());
}

TEST(CameraPreview, TheTurnedPictureCoversTheBox) {
    // Turned by a quarter, 1280 × 720 becomes 720 × 1280. Covering a 300 × 400 box takes the
    // larger scale, 300 / 720, which gives about 300 × 533 with the excess cut off at top and
    // bottom.
    QImage halves(1280, 720, QImage::Format_RGB32);
    QPainter painter(&halves);
    painter.fillRect(0, 0, 640, 720, Qt::red);
    painter.fillRect(640, 0, 640, 720, Qt::blue);
    painter.end();
    QVideoSink sink;
    CameraPreviewBox box(3 / 4.0);
    box.resize(300, 400);
    box.setSource(&sink);
    box.setQuarterTurns(1);
    box.show();
    QVideoFrame frame(QVideoFrameFormat(halves.size(), QVideoFrameFormat::Format_BGRX8888));
    ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
    // Rows are copied one at a time because the frame may pad its lines beyond the 1280 × 4 bytes
    // of picture data.
    for (int y = 0; y < halves.height(); ++y) {
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), halves.constScanLine(y),
                    size_t(halves.width()) * 4);
    }
    // The frame has to be unmapped before it is handed on, so that the receiver can map it for
    // reading.
    frame.unmap();
    sink.setVideoFrame(frame);
    ASSERT_FALSE(box.frame().isNull());
    const QImage shown = box.grab().toImage();
    // Turned clockwise: red on top, blue below, edge to edge.
    EXPECT_GT(shown.pixelColor(150, 40).red(), 200);
    EXPECT_GT(shown.pixelColor(150, shown.height() - 40).blue(), 200);
    // Fitting the picture inside instead would make it 225 wide and leave bands of about 37 px at
    // the sides, so x = 3 would show neither colour.
    EXPECT_GT(shown.pixelColor(3, 200).red() + shown.pixelColor(3, 200).blue(), 200);
}
