/*
 * Runs real launch steps on Windows and checks what the started program received. Each test copies
 * a recorder program under a chosen name, builds a step for its path and performs it. The
 * arguments read back for that copy show how the step came through.
 */
#include "core/platform/Launcher.h"

#include "support/Await.h"
#include "windows/ArgsRecorder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// A copy of the argument recorder named `name`, in `dir`.
QString recorderNamed(const QTemporaryDir& dir, const QString& name) {
    const QString copy = dir.filePath(name);
    // A fatal ASSERT can't be used in a function that returns a value, so a failed copy is only
    // noted here and the test runs on.
    EXPECT_TRUE(copyArgsRecorder(copy));
    return copy;
}

} // namespace

TEST(WindowsLauncher, AnInstallerRunsWithTheUnattendedSwitches) {
    QTemporaryDir dir;
    const QString installer = recorderNamed(dir, QStringLiteral(u"Tessivane Setup ünï (2).exe"));
    const LaunchStep step = installerLaunchStep(QDir::toNativeSeparators(installer), "windows");
    ASSERT_TRUE(await(SystemLauncher().perform(step)));
    EXPECT_EQ(recordedArguments(installer),
              QStringList({"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS",
                           "/FORCECLOSEAPPLICATIONS"}));
}

// cmd reads its own command line: a name with its metacharacters must reach "start" whole.
TEST(WindowsLauncher, CmdStartOpensFilesWhoseNamesHoldCmdMetacharacters) {
    QTemporaryDir dir;
    // The first name has no space, so quoting applied only to arguments with spaces would leave
    // its & bare, and cmd would end the command there.
    for (const QString& name :
         {QStringLiteral("a&b^c(1)d.exe"), QStringLiteral(u"with space & more ü.exe")}) {
        const QString program = recorderNamed(dir, name);
        const LaunchStep step = webOpenStep(QDir::toNativeSeparators(program), "windows");
        ASSERT_EQ(step.program, "cmd") << name.toStdString();
        ASSERT_TRUE(await(SystemLauncher().perform(step))) << name.toStdString();
        EXPECT_EQ(recordedArguments(program), QStringList()) << name.toStdString();
    }
}
