/*
 * Brings photos and videos into a media folder under fresh UUID names, so imports do not collide.
 * Photos from a file or from memory meet in storePhoto, which processes the bytes before anything
 * is written; copyPhotoFile skips that processing. Videos are copied first, and the crop works on
 * the copy.
 */
#include "core/MediaImport.h"

#include "core/AppError.h"
#include "core/FileBytes.h"
#include "core/MediaRoot.h"
#include "core/PhotoPipeline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

namespace tessivane {

namespace {

QString newName(const QString& input, const QString& fallbackExtension) {
    // suffix() takes what follows the last dot: "clip.final.MOV" keeps "MOV", case included.
    const QString extension = QFileInfo(input).suffix();
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.') +
           (extension.isEmpty() ? fallbackExtension : extension);
}

} // namespace

QString mediaFolder(const QString& name) {
    return QDir(mediaRoot()).filePath(name);
}

QString importPhoto(const QString& input, const QString& folder, const MediaPreset& preset,
                    int quarterTurns) {
    if (!QFileInfo(input).isFile()) {
        throw AppError(QStringLiteral("cannot read ") + input);
    }
    return storePhoto(readWholeFile(input), folder, preset, quarterTurns);
}

QString storePhoto(const QByteArray& bytes, const QString& folder, const MediaPreset& preset,
                   int quarterTurns) {
    const QByteArray photo = processPhotoBytes(bytes, preset, quarterTurns);
    QString path = QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                         QStringLiteral(".jpg"));
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // partial photo at `path`. The folder must exist before open, which the order of the
    // conditions ensures.
    QSaveFile output(path);
    if (!QDir().mkpath(folder) || !output.open(QIODevice::WriteOnly) ||
        output.write(photo) != photo.size() || !output.commit()) {
        throw AppError(QStringLiteral("cannot write ") + path);
    }
    return path;
}

QString copyPhotoFile(const QString& input, const QString& folder) {
    if (!QFileInfo(input).isFile()) {
        throw AppError(QStringLiteral("cannot read ") + input);
    }
    QString copy =
        QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".jpg");
    // QFile::copy does not create folders, hence mkpath first.
    if (!QDir().mkpath(folder) || !QFile::copy(input, copy)) {
        throw AppError(QStringLiteral("cannot copy into ") + folder);
    }
    return copy;
}

// The by-value parameters live in the coroutine's frame, so they stay valid while the crop is
// suspended. An AppError thrown here is kept in the task and surfaces when it is awaited.
QCoro::Task<QString> importVideo(QString input, QString folder, MediaPreset preset, bool orient,
                                 int quarterTurns, MediaLog log) {
    if (!QFileInfo(input).isFile()) {
        throw AppError(QStringLiteral("cannot read ") + input);
    }
    const QString copy = QDir(folder).filePath(newName(input, QStringLiteral("mp4")));
    if (!QDir().mkpath(folder) || !QFile::copy(input, copy)) {
        throw AppError(QStringLiteral("cannot copy into ") + folder);
    }
    auto cropping = cropVideoToPreset(copy, preset, orient, std::move(log), quarterTurns);
    co_return co_await cropping;
}

} // namespace tessivane
