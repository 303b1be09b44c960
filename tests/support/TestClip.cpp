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

} // namespace tessivane::test
