#include "core/VideoCrop.h"
#include "support/Await.h"
#include "windows/ArgsRecorder.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// The two folders ffmpeg is usually installed in on Windows, the later-searched one first.
const QStringList kFolders{QStringLiteral("C:/Program Files/ffmpeg"), QStringLiteral("C:/ffmpeg")};

// Removes the folders this test made, whatever way it ends.
struct RemoveFolders {
    ~RemoveFolders() {
        for (const QString& folder : kFolders) {
            QDir(folder).removeRecursively();
        }
    }
};

} // namespace

// With none on the search path, ffmpeg is found in either usual folder, C:\ffmpeg\bin first.
TEST(WindowsFfmpeg, TheUsualInstallFoldersAreSearchedInOrder) {
    if (!QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty() ||
        QDir(kFolders[0]).exists() || QDir(kFolders[1]).exists()) {
        GTEST_SKIP() << "an ffmpeg is installed on this machine";
    }
    const RemoveFolders cleanup;
    for (const QString& folder : kFolders) {
        const QString bin = folder + QStringLiteral("/bin");
        if (!QDir().mkpath(bin)) {
            GTEST_SKIP() << "cannot write " << bin.toStdString() << " here";
        }
        const QString program = bin + QStringLiteral("/ffmpeg.exe");
        ASSERT_TRUE(copyArgsRecorder(program));
        EXPECT_EQ(await(videocrop::_resolveFfmpeg()), QDir::toNativeSeparators(program));
        EXPECT_EQ(recordedArguments(program), QStringList({"-version"}));
    }
}
