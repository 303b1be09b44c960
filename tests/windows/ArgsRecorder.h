#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>
#include <optional>

namespace tessivane::test {

// Copies the argument recorder (tests/tools/ArgsRecorder.cpp) to `path`; true when it is there.
inline bool copyArgsRecorder(const QString& path) {
    return QFile::copy(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/tessivane-args-recorder.exe"),
                       path);
}

// The arguments the recorder at `program` was started with, once it has run (20 s at most).
inline std::optional<QStringList> recordedArguments(const QString& program) {
    QFile record(program + QStringLiteral(".args"));
    if (!QTest::qWaitFor([&] { return record.exists(); }, 20000) ||
        !record.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace tessivane::test
