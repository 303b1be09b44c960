/*
 * Runs the photo and video commands on files in a temporary folder and examines what they write.
 * The photo command turns, crops and encodes a picture but passes on bytes it cannot decode; the
 * video command puts its result in a separate folder and must leave its input as it was.
 */
#include "cli/MediaCommands.h"

#include "support/CliRun.h"
#include "support/HostTools.h"
#include "support/TestClip.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// A file that cannot be opened also gives an empty array, so two unreadable files would compare
// equal; the video test therefore checks that its original is not empty.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves this helper, not the test
// that called it.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(PhotoCommand, TurnsCropsAndEncodesOrCopiesUndecodableBytes) {
    QTemporaryDir dir;
    QImage wide(1280, 720, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    ASSERT_TRUE(wide.save(dir.filePath("in.png")));

    const QString out = dir.filePath("out.jpg");
    CliRun run = runCli(runPhotoCommand, {dir.filePath("in.png"), "--preset", "768x1024", "--turns",
                                          "1", "-o", out});
    ASSERT_EQ(run.code, 0) << run.err;
    QImage result;
    // Naming the format makes the load fail if the file is not really a JPEG.
    ASSERT_TRUE(result.loadFromData(bytesOf(out), "JPG"));
    // A 1280x720 picture holds no 768x1024 area either way up, as 720 is short of both sides, so
    // cutting alone could not give this size.
    EXPECT_EQ(result.size(), QSize(768, 1024));

    writeBytes(dir.filePath("odd.bin"), "not a picture");
    // The output path still holds the JPEG of the first run, so this also shows that an existing
    // file is replaced.
    run = runCli(runPhotoCommand, {dir.filePath("odd.bin"), "-o", out});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(bytesOf(out), "not a picture");
}

TEST(PhotoCommand, BadArgumentsAndMissingInput) {
    QTemporaryDir dir;
    const QString out = dir.filePath("o.jpg");
    // Exit 1 is for a proper call whose input is missing, 2 for a wrong command line. x.png does
    // not exist either, so its 2 shows that the arguments are judged before the input is read.
    const std::vector<std::pair<QStringList, int>> cases{
        {{dir.filePath("missing.png"), "-o", out}, 1},
        {{dir.filePath("x.png")}, 2},
        {{dir.filePath("x.png"), "--preset", "1920x1080", "-o", out}, 2},
        {{dir.filePath("x.png"), "--turns", "two", "-o", out}, 2},
        {{dir.filePath("x.png"), "--speed", "9", "-o", out}, 2},
    };
    for (const auto& [args, code] : cases) {
        const CliRun run = runCli(runPhotoCommand, args);
        EXPECT_EQ(run.code, code) << args.join(' ').toStdString();
        EXPECT_FALSE(run.err.empty());
    }
}

TEST(VideoCommand, CropsACopyAndLeavesTheInputAlone) {
    QTemporaryDir dir;
    const QString input = dir.filePath("clip.mp4");
    TESSIVANE_REQUIRE_TOOL("ffmpeg");
    ASSERT_TRUE(makeTestClip(input));
    const QByteArray original = bytesOf(input);
    ASSERT_FALSE(original.isEmpty());

    const QString folder = dir.filePath("videos");
    // The folder is not made beforehand; the command has to create it.
    const CliRun run = runCli(runVideoCommand, {input, "--out", folder});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(bytesOf(input), original);
    const QStringList made = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made.front().endsWith("_640x480.mp4"));
    EXPECT_NE(run.out.find("video ready"), std::string::npos);
    EXPECT_NE(run.out.find(QDir(folder).filePath(made.front()).toStdString()), std::string::npos);
}
