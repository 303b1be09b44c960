/*
 * Loads everything into memory at once; the local file object closes on return or throw.
 */
#include "core/FileBytes.h"

#include "core/AppError.h"

#include <QFile>

namespace tessivane {

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError(QStringLiteral("cannot read ") + path);
    }
    return file.readAll();
}

} // namespace tessivane
