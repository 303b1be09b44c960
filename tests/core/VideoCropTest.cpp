/*
 * Runs cropVideoToPreset on a real clip and checks the size of the result, the files left in the
 * folder and the log messages, including the cases where ffmpeg is missing or fails. The fixture
 * makes the clip in a temporary folder, and run() awaits the crop while collecting its messages.
 * The last test goes one level lower, to the file naming and the exact ffmpeg arguments.
 */
#include "core/VideoCrop.h"

#include "support/Await.h"
#include "support/HostTools.h"
#include "support/TestClip.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

struct LogLine {
    QString message;
    bool error;
};

// A one-second test clip made by ffmpeg itself.
class VideoCrop : public ::testing::Test {
protected:
    void SetUp() override {
        clip = dir.filePath("abc.mp4");
        TESSIVANE_REQUIRE_TOOL("ffmpeg");
        ASSERT_TRUE(makeTestClip(clip));
    }

    // The task is awaited before this returns, so the log that the callback writes to outlives it.
    QString run(int turns, bool orient = true, const QString& preset = "640x480") {
        auto task = cropVideoToPreset(
            clip, MediaPreset::byId(preset), orient,
            [this](const QString& m, bool e) {
                log.push_back({m, e});
            },
            turns);
        return await(std::move(task));
    }

    static QSize sizeOf(const QString& path) { return videoSizeOf(path); }

    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    QString clip;
    std::vector<LogLine> log;
};

} // namespace

TEST_F(VideoCrop, OneTurnOrientsThenCropsAndCleansUp) {
    const QString out = run(1);
    EXPECT_EQ(out, dir.filePath("abc_640x480.mp4"));
    // Both the input clip and the oriented file in between are gone; only the cropped result
    // remains.
    EXPECT_EQ(files(), QStringList({"abc_640x480.mp4"}));
    EXPECT_EQ(sizeOf(out), QSize(640, 480));
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].message, "video orient (transpose=1): transpose=1");
    EXPECT_TRUE(log[1].message.startsWith(QString::fromUtf8("video crop 640×480: scale=640:480:")));
    EXPECT_EQ(log[2].message,
              QString::fromUtf8("video ready 640×480 (matches preview orientation)"));
    EXPECT_FALSE(log[2].error);
}

TEST_F(VideoCrop, NoTurnOrOrientationOffRunsOnce) {
    // Zero turns, or one turn with orientation off, leave only the crop to run, so the log has two
    // entries instead of three.
    for (const auto& [turns, orient] : {std::pair{0, true}, std::pair{1, false}}) {
        log.clear();
        // A successful crop deletes its input, so each round needs a new clip.
        SetUp();
        const QString out = run(turns, orient, "768x1024");
        EXPECT_EQ(sizeOf(out), QSize(768, 1024));
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[1].message, QString::fromUtf8("video ready 768×1024"));
        EXPECT_FALSE(QFile::exists(clip));
    }
}

TEST_F(VideoCrop, WithoutFfmpegTheFileStays) {
    const QByteArray path = qgetenv("PATH");
    // The temporary folder holds no program, so ffmpeg cannot be found. PATH is put back before
    // the first check, so that a failing assertion does not leave it changed for later tests.
    qputenv("PATH", QFile::encodeName(dir.path()));
    const QString out = run(1);
    qputenv("PATH", path);
    EXPECT_EQ(out, clip);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].message, QString::fromUtf8("ffmpeg not found — keeping original video size"));
    EXPECT_TRUE(log[0].error);
}

TEST_F(VideoCrop, ABrokenInputKeepsTheGivenFile) {
    QFile broken(clip);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a video");
    broken.close();
    EXPECT_EQ(run(1), clip);
    // The crop is not tried after a failed orientation: the third entry is already the closing
    // message.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_TRUE(log[1].message.startsWith("video orient (transpose=1) failed: "));
    EXPECT_EQ(log[2].message,
              QString::fromUtf8("video orient failed — file may not match preview"));

    log.clear();
    // Without a turn the orient step is skipped, so this time it is the crop that fails, and the
    // input is kept again.
    EXPECT_EQ(run(0), clip);
    EXPECT_EQ(log.back().message,
              QString::fromUtf8("ffmpeg crop failed — keeping oriented (uncropped) file"));
}

TEST(VideoCropSteps, SiblingNamesAndTheExactArguments) {
    using videocrop::_sibling;
    // The suffix goes before the last dot, and a name without an extension gets .mp4.
    EXPECT_EQ(_sibling("/v/abc.mp4", "_orient"), "/v/abc_orient.mp4");
    EXPECT_EQ(_sibling("/v/abc", "_640x480"), "/v/abc_640x480.mp4");
    EXPECT_EQ(_sibling("/v/a.b.mov", "_x"), "/v/a.b_x.mov");

    // A stand-in program records the arguments it is given.
    TESSIVANE_REQUIRE_TOOL("sh");
    QTemporaryDir dir;
    const QString fake = dir.filePath("ffmpeg-args");
    QFile script(fake);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Writes one argument per line to a log beside the script, then creates an empty file at the
    // sixteenth argument, which is the output path. If an argument is added or removed before it,
    // the 16 has to change as well.
    script.write("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.log\"\n: > \"${16}\"\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The spaces in both paths show that each one arrives as a single argument.
    const QString out = dir.filePath("o u t.mp4");
    auto task = videocrop::_runFfmpeg(
        fake, "/in put.mp4", "label", [](const QString&, bool) {}, out, "transpose=1");
    EXPECT_EQ(await(std::move(task)), out);
    QFile recorded(fake + ".log");
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(recorded.readAll()).split('\n', Qt::SkipEmptyParts),
              QStringList({"-y", "-i", "/in put.mp4", "-vf", "transpose=1", "-c:v", "libx264",
                           "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-movflags",
                           "+faststart", out}));
}
