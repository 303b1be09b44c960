#pragma once

#include <QSize>
#include <QString>

namespace tessivane::test {

// Writes a one-second 320×240 H.264 clip made by ffmpeg's own test source; true on success.
bool makeTestClip(const QString& path);
// The width and height of a video file's first video stream, as ffprobe reads them; empty
// when it has none.
QSize videoSizeOf(const QString& path);

} // namespace tessivane::test
