/*
 * Builds the list without checking that any file exists; the bare name comes first and carries no
 * folder.
 */
#include "core/FfmpegTools.h"

namespace tessivane {

QStringList ffmpegToolCandidates(const QString& tool) {
    QStringList candidates{tool};
#ifdef Q_OS_WIN
    for (const QString& folder : {QStringLiteral("C:\\ffmpeg\\bin\\"),
                                  QStringLiteral("C:\\Program Files\\ffmpeg\\bin\\")}) {
        candidates << folder + tool + QStringLiteral(".exe");
    }
#endif
    return candidates;
}

} // namespace tessivane
