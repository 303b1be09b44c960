#include "core/platform/ProcessRunner.h"

#include "core/SettledSignal.h"

#include <QCoroSignal>
#include <QProcess>

namespace tessivane {

QCoro::Task<ProcessResult> runProcess(QString program, QStringList arguments) {
    QProcess process;
    // No input: ffmpeg and the like read commands from standard input when it is open.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProgram(program);
    process.setArguments(arguments);

    // The run ends with `finished`, or with a start failure that may be reported inside
    // start() itself or later from the event loop.
    SettledSignal ended;
    bool done = false;
    bool failedToStart = false;
    QObject::connect(&process, &QProcess::errorOccurred, &ended, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && !done) {
            failedToStart = true;
            done = true;
            emit ended.settled();
        }
    });
    QObject::connect(&process, &QProcess::finished, &ended, [&] {
        if (!done) {
            done = true;
            emit ended.settled();
        }
    });
    process.start();
    if (!done) {
        auto ending = qCoro(&ended, &SettledSignal::settled);
        co_await ending;
    }

    ProcessResult result;
    if (failedToStart) {
        result.error = process.errorString();
        co_return result;
    }
    result.started = true;
    result.exitCode = process.exitCode();
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.standardError = QString::fromLocal8Bit(process.readAllStandardError());
    co_return result;
}

} // namespace tessivane
