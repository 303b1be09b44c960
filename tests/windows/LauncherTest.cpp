#include "core/platform/Launcher.h"

#include "support/Await.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// A copy of the argument recorder (tests/tools/ArgsRecorder.cpp) named `name`, in `dir`.
QString recorderNamed(const QTemporaryDir& dir, const QString& name) {
    const QString copy = dir.filePath(name);
    EXPECT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() +
                                QStringLiteral("/tessivane-args-recorder.exe"),
                            copy));
    return copy;
}

// The arguments the recorder at `program` was started with, once it has run (20 s at most).
std::optional<QStringList> recordedArguments(const QString& program) {
    QFile record(program + QStringLiteral(".args"));
    const QDeadlineTimer deadline(20000);
    while (!record.exists() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    if (!record.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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
    for (const QString& name :
         {QStringLiteral("a&b^c(1)d.exe"), QStringLiteral(u"with space & more ü.exe")}) {
        const QString program = recorderNamed(dir, name);
        const LaunchStep step = webOpenStep(QDir::toNativeSeparators(program), "windows");
        ASSERT_EQ(step.program, "cmd") << name.toStdString();
        ASSERT_TRUE(await(SystemLauncher().perform(step))) << name.toStdString();
        EXPECT_EQ(recordedArguments(program), QStringList()) << name.toStdString();
    }
}
