/*
 * Moves whole files between disk and memory, throwing when a file cannot be opened for reading or
 * fully written.
 */
#include "core/FileBytes.h"

#include "core/AppError.h"

#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace tessivane {

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError(QStringLiteral("cannot read ") + path);
    }
    return file.readAll();
}

void writeWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // A short write skips the commit, so the previous file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw std::runtime_error(
            ("cannot write " + path + ": " + file.errorString()).toStdString());
    }
}

} // namespace tessivane
