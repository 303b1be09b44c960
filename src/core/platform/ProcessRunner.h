#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace tessivane {

struct ProcessResult {
    bool started = false;
    int exitCode = -1;
    bool crashed = false;
    QString standardError;
    // Why the program could not be started.
    QString error;
};

// Runs a program with an argument list (no shell) and waits, without blocking the event loop,
// until it ends. Standard output is discarded; standard error is read in full as it comes.
QCoro::Task<ProcessResult> runProcess(QString program, QStringList arguments);

} // namespace tessivane
