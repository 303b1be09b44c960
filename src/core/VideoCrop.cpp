/*
 * Brings a video to a preset's exact size in up to two ffmpeg passes, an optional turn and then a
 * scale with a crop. Each pass writes a new file beside the source, and an older file is deleted
 * only after the pass that replaces it has succeeded. A failed pass comes back as an empty
 * optional, and cropVideoToPreset then answers with the last good file.
 */
#include "core/VideoCrop.h"

#include "core/FfmpegTools.h"
#include "core/ImageCrop.h"
#include "core/platform/ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tessivane {

namespace videocrop {

QCoro::Task<std::optional<QString>> _resolveFfmpeg() {
    for (const QString& candidate : ffmpegToolCandidates(QStringLiteral("ffmpeg"))) {
        auto running = runProcess(candidate, {QStringLiteral("-version")});
        const ProcessResult result = co_await running;
        // A candidate that starts but crashes or exits with an error is passed over too, and the
        // next one is tried.
        if (result.started && !result.crashed && result.exitCode == 0) {
            co_return candidate;
        }
    }
    co_return std::nullopt;
}

// The strings and the log are taken by value because the coroutine outlives the call expression:
// references to the caller's temporaries would dangle after the first suspension.
QCoro::Task<std::optional<QString>> _runFfmpeg(QString ffmpeg, QString input, QString label,
                                               MediaLog log, QString output, QString filter) {
    log(label + QStringLiteral(": ") + filter, false);
    const QStringList arguments{
        QStringLiteral("-y"),
        QStringLiteral("-i"),
        input,
        QStringLiteral("-vf"),
        filter,
        QStringLiteral("-c:v"),
        QStringLiteral("libx264"),
        QStringLiteral("-preset"),
        QStringLiteral("veryfast"),
        QStringLiteral("-pix_fmt"),
        QStringLiteral("yuv420p"),
        QStringLiteral("-c:a"),
        QStringLiteral("aac"),
        QStringLiteral("-movflags"),
        QStringLiteral("+faststart"),
        output,
    };
    auto running = runProcess(ffmpeg, arguments);
    const ProcessResult result = co_await running;
    if (!result.started) {
        log(label + QStringLiteral(" error: ") + result.error, true);
        co_return std::nullopt;
    }
    // A zero exit code alone is not enough: the output must also be on disk before its path is
    // handed on.
    if (!result.crashed && result.exitCode == 0 && QFileInfo::exists(output)) {
        co_return output;
    }
    log(label + QStringLiteral(" failed: ") + result.standardError, true);
    co_return std::nullopt;
}

QString _sibling(const QString& path, const QString& suffix) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The last dot splits the name, so "a.b.mov" with "_orient" gives "a.b_orient.mov". A leading
    // dot does not count as an extension: ".clip" gives ".clip_orient.mp4".
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QStringLiteral(".mp4");
    return info.dir().filePath(base + suffix + extension);
}

} // namespace videocrop

QCoro::Task<QString> cropVideoToPreset(QString path, MediaPreset preset, bool orient, MediaLog log,
                                       int userQuarterTurns) {
    using namespace videocrop;
    auto resolving = _resolveFfmpeg();
    const std::optional<QString> ffmpeg = co_await resolving;
    if (!ffmpeg) {
        log(QStringLiteral("ffmpeg not found — keeping original video size"), true);
        co_return path;
    }
    const std::optional<QString> orientation =
        orient ? ffmpegOrientationVf(userQuarterTurns) : std::nullopt;
    QString current = path;
    // With no orientation filter, the crop pass reads the given file directly.
    if (orientation) {
        auto orienting = _runFfmpeg(
            *ffmpeg, path, QStringLiteral("video orient (") + *orientation + QLatin1Char(')'), log,
            _sibling(path, QStringLiteral("_orient")), *orientation);
        const std::optional<QString> oriented = co_await orienting;
        if (!oriented) {
            log(QStringLiteral("video orient failed — file may not match preview"), true);
            co_return path;
        }
        current = *oriented;
        // From here the turned file is the only copy, so a later crop failure must return current
        // and not path.
        QFile::remove(path);
    }
    const QString w = QString::number(preset.width);
    const QString h = QString::number(preset.height);
    // Scales until both sides cover the target, then cuts the overhang evenly around the centre.
    // For a 1080x1080 preset, a 1280x720 source grows by 1.5 to 1920x1080 and loses 420 pixels on
    // the left and on the right.
    const QString filter = QStringLiteral("scale=") + w + QLatin1Char(':') + h +
                           QStringLiteral(":force_original_aspect_ratio=increase,crop=") + w +
                           QLatin1Char(':') + h;
    auto cropping =
        _runFfmpeg(*ffmpeg, current, QStringLiteral("video crop ") + preset.label(), log,
                   _sibling(path, QLatin1Char('_') + w + QLatin1Char('x') + h), filter);
    const std::optional<QString> cropped = co_await cropping;
    if (!cropped) {
        log(QStringLiteral("ffmpeg crop failed — keeping oriented (uncropped) file"), true);
        co_return current;
    }
    // True only after a turn, when current is the intermediate file.
    if (current != path) {
        QFile::remove(current);
    }
    // Without a turn this deletes the source. After a turn the source is already gone and the call
    // does nothing.
    if (*cropped != path) {
        QFile::remove(path);
    }
    log(QStringLiteral("video ready ") + preset.label() +
            (orientation ? QStringLiteral(" (matches preview orientation)") : QString()),
        false);
    co_return *cropped;
}

} // namespace tessivane
