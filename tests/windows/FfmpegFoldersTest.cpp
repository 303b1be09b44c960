#include "core/VideoCrop.h"
#include "support/Await.h"
#include "windows/ArgsRecorder.h"

#include <QDir>
#include <QScopeGuard>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// The two folders ffmpeg is usually installed in on Windows, the later-searched one first.
const QStringList kFolders{QStringLiteral("C:/Program Files/ffmpeg"), QStringLiteral("C:/ffmpeg")};

} // namespace

// With none on the search path, ffmpeg is found in either usual folder, C:\ffmpeg\bin first.
TEST(WindowsFfmpeg, TheUsualInstallFoldersAreSearchedInOrder) {
    if (!QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty() ||
        QDir(kFolders[0]).exists() || QDir(kFolders[1]).exists()) {
        GTEST_SKIP() << "an ffmpeg is installed on this machine";
    }
    // The folders this test makes go, whatever way it ends.
    const auto cleanup = qScopeGuard([] {
        for (const QString& folder : kFolders) {
            QDir(folder).removeRecursively();
        }
    });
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
