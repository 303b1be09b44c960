/*
 * Tries each candidate by really writing to it, since permission flags alone do not prove that a
 * file can be created there. The first folder that passes is returned, and the failures of earlier
 * ones are dropped.
 */
#include "core/ExportDirectory.h"

#include "core/AppError.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace tessivane {

namespace {

const QString kProbeName = QStringLiteral(".tessivane_write_probe");

// Empty when the folder takes a file; otherwise why not.
QString probe(const QString& folder) {
    // Succeeds for a folder that already exists; missing parents are created as well.
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("cannot create ") + folder;
    }
    QFile file(QDir(folder).filePath(kProbeName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return file.errorString();
    }
    // The flush pushes the buffered bytes out, so that a full disk shows here.
    const bool written = file.write("ok") == 2 && file.flush();
    // Kept now because closing or removing the file can replace the error text.
    const QString writeError = file.errorString();
    file.close();
    // The removal comes first in the test, so it is tried even after a failed write.
    if (!file.remove() || !written) {
        return written ? file.errorString() : writeError;
    }
    return {};
}

} // namespace

QString resolveExportDirectory() {
    return resolveExportDirectory({
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
    });
}

QString resolveExportDirectory(const QStringList& candidates) {
    QString lastError = QStringLiteral("no candidate folder");
    for (const QString& folder : candidates) {
        if (folder.isEmpty()) {
            continue;
        }
        const QString error = probe(folder);
        if (error.isEmpty()) {
            return folder;
        }
        lastError = error;
    }
    throw AppError(QStringLiteral("no writable export directory: ") + lastError);
}

} // namespace tessivane
