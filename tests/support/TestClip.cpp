/*
 * Runs the ffmpeg and ffprobe programs to make a small video and to measure one; both calls block
 * until the program ends.
 */
#include "support/TestClip.h"

#include <QFile>
#include <QProcess>

namespace tessivane::test {

bool makeTestClip(const QString& path) {
    QProcess::execute("ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                 "testsrc=duration=1:size=320x240:rate=10", "-c:v", "libx264",
                                 "-pix_fmt", "yuv420p", path});
    return QFile::exists(path);
}

QSize videoSizeOf(const QString& path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                            "stream=width,height", "-of", "csv=p=0:s=x", path});
    probe.waitForFinished();
    // Output such as "320x240" splits into two parts and gives 320 by 240. Without a video stream
    // there is no pair, and the size returned is invalid.
    const QStringList parts =
        QString::fromLatin1(probe.readAllStandardOutput()).trimmed().split('x');
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

} // namespace tessivane::test
