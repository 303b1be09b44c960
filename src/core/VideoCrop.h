#pragma once

#include "core/MediaPreset.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace tessivane {

// Receives a log message and whether it reports an error.
using MediaLog = std::function<void(const QString& message, bool isError)>;

// Turns (when `orient` is set) and crops the video at `path` to the preset's size with
// ffmpeg, and yields the path of the best file at hand. Never fails: every problem is logged
// and answered with the given or the oriented file.
QCoro::Task<QString> cropVideoToPreset(QString path, MediaPreset preset, bool orient, MediaLog log,
                                       int userQuarterTurns = 0);

namespace videocrop {

// The first ffmpeg that answers "-version": the one on the search path, then (on Windows)
// the two usual install folders. Searched anew on every call.
QCoro::Task<std::optional<QString>> _resolveFfmpeg();
// One ffmpeg pass with the fixed encoding arguments; the output path, or none on failure.
QCoro::Task<std::optional<QString>> _runFfmpeg(QString ffmpeg, QString input, QString label,
                                               MediaLog log, QString output, QString filter);
// The file beside `path` named as `path` without its extension, then `suffix`, then the
// extension (".mp4" when there is none).
QString _sibling(const QString& path, const QString& suffix);

} // namespace videocrop

} // namespace tessivane
