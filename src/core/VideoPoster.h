#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>

namespace tessivane {

// A still of a video for its gallery tile: the frame at 200 ms, or the first frame of a clip
// of 400 ms or less; read with ffprobe and ffmpeg. A null image when the file is missing, is
// no video or the tools are not there.
QCoro::Task<QImage> videoPosterFrame(QString path);

} // namespace tessivane
