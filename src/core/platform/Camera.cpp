/*
 * Builds scratch file paths for captures; a random UUID keeps names from colliding, and the file
 * itself is left for the caller to write.
 */
#include "core/platform/Camera.h"

#include <QDir>
#include <QStandardPaths>
#include <QUuid>

namespace tessivane {

QString cameraScratchFile(const QString& suffix) {
    const QString dir = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                            .filePath(QStringLiteral("tessivane"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("capture_") +
                              QUuid::createUuid().toString(QUuid::WithoutBraces) + suffix);
}

} // namespace tessivane
