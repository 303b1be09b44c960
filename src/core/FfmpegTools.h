#pragma once

#include <QString>
#include <QStringList>

namespace tessivane {

// Where a program of the ffmpeg suite ("ffmpeg", "ffprobe") is looked for, in order: the
// system's search path, then, on Windows, "C:\ffmpeg\bin" and "C:\Program Files\ffmpeg\bin".
QStringList ffmpegToolCandidates(const QString& tool);

} // namespace tessivane
