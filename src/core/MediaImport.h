#pragma once

#include "core/MediaPreset.h"
#include "core/VideoCrop.h"

#include <QCoroTask>
#include <QString>

namespace tessivane {

// The application's media folders ("photos", "videos" in the application-support folder).
QString mediaFolder(const QString& name);

// Stores picture bytes as the photo panel does (turned, cropped to the preset, JPEG quality 90;
// bytes that do not decode as they are) as a new file "<uuid>.jpg" in `folder`, which is
// created when missing; returns its path. Fails with "cannot write …".
QString storePhoto(const QByteArray& bytes, const QString& folder, const MediaPreset& preset,
                   int quarterTurns);
// The same for a picture file. Fails with "cannot read …" or "cannot write …".
QString importPhoto(const QString& input, const QString& folder, const MediaPreset& preset,
                    int quarterTurns);

// Copies a picture file unchanged into `folder` (created when missing) as a new "<uuid>.jpg",
// whatever its format; returns the copy's path. Fails with "cannot read …" or "cannot copy …".
QString copyPhotoFile(const QString& input, const QString& folder);
// Copies a video under a new name ("<uuid>" and its extension, ".mp4" when it has none) into
// `folder` and crops the copy to the preset with ffmpeg (turned first when `orient`); returns
// the path of the file kept. The input is never changed. Fails with "cannot copy …".
QCoro::Task<QString> importVideo(QString input, QString folder, MediaPreset preset, bool orient,
                                 int quarterTurns, MediaLog log);

} // namespace tessivane
