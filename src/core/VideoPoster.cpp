/*
 * Grabs one still from a video by running two programs in turn: ffprobe reports the duration,
 * which decides whether to seek, and ffmpeg then writes a single PNG to its standard output.
 * Nothing is written to disk. Both runs go through outputOf, which tries the tool's candidates in
 * order, and a failure at any point shows up as empty bytes.
 */
#include "core/VideoPoster.h"

#include "core/FfmpegTools.h"
#include "core/SettledSignal.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QProcess>

#include <optional>

namespace tessivane {

namespace {

// Runs a program and yields its standard output: none when it cannot start, empty when it fails.
QCoro::Task<std::optional<QByteArray>> outputOfProgram(QString program, QStringList arguments) {
    QProcess process;
    // Keeps the tool from waiting on or consuming this program's own input.
    process.setStandardInputFile(QProcess::nullDevice());
    // Declared after process and so destroyed before it, which disconnects the handlers below
    // before process itself is torn down.
    SettledSignal ended;
    bool done = false;
    const auto end = [&] {
        if (!done) {
            done = true;
            emit ended.settled();
        }
    };
    QObject::connect(&process, &QProcess::finished, &ended, end);
    QObject::connect(&process, &QProcess::errorOccurred, &ended, [&](QProcess::ProcessError error) {
        // A failed start never emits finished, so it has to end the wait here. A crash is followed
        // by finished and needs no handling.
        if (error == QProcess::FailedToStart) {
            end();
        }
    });
    process.start(program, arguments);
    // A start can fail inside start() itself; awaiting a signal that was already emitted would
    // never complete.
    if (!done) {
        auto ending = qCoro(&ended, &SettledSignal::settled);
        co_await ending;
    }
    if (process.error() == QProcess::FailedToStart) {
        co_return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        co_return QByteArray();
    }
    co_return process.readAllStandardOutput();
}

// Runs the first of the ffmpeg suite's `tool` candidates that starts and yields its standard
// output; empty when none starts or it fails.
QCoro::Task<QByteArray> outputOf(QString tool, QStringList arguments) {
    for (const QString& program : ffmpegToolCandidates(tool)) {
        auto running = outputOfProgram(program, arguments);
        // An empty array still counts as a result: a tool that ran and failed ends the search, and
        // only one that could not start leads to the next candidate.
        if (std::optional<QByteArray> output = co_await running) {
            co_return *output;
        }
    }
    co_return QByteArray();
}

} // namespace

QCoro::Task<QImage> videoPosterFrame(QString path) {
    if (!QFileInfo(path).isFile()) {
        co_return QImage();
    }
    auto probing = outputOf(QStringLiteral("ffprobe"),
                            {QStringLiteral("-v"), QStringLiteral("error"),
                             QStringLiteral("-show_entries"), QStringLiteral("format=duration"),
                             QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    const QByteArray duration = co_await probing;
    bool known = false;
    const double seconds = duration.trimmed().toDouble(&known);
    QStringList args{QStringLiteral("-v"), QStringLiteral("error")};
    // "2.5" seeks to 0.2 s. A duration of exactly 0.4, or text that is no number, takes the first
    // frame.
    if (known && seconds > 0.4) {
        args << QStringLiteral("-ss") << QStringLiteral("0.2");
    }
    args << QStringLiteral("-i") << path << QStringLiteral("-frames:v") << QStringLiteral("1")
         << QStringLiteral("-f") << QStringLiteral("image2pipe") << QStringLiteral("-c:v")
         << QStringLiteral("png") << QStringLiteral("-");
    auto grabbing = outputOf(QStringLiteral("ffmpeg"), args);
    const QByteArray png = co_await grabbing;
    // Empty or undecodable bytes give a null image.
    co_return QImage::fromData(png, "PNG");
}

} // namespace tessivane
