#pragma once

#include "core/MediaPreset.h"
#include "core/VideoCrop.h"

#include <QCoroTask>
#include <QString>

namespace tessivane {

// The application's media folders ("photos", "videos" in the application-support folder).
QString mediaFolder(const QString& name);

// Stores a picture as the photo panel does (turned, cropped to the preset, JPEG quality 90) as
// a new file in `folder`; returns its path. Fails with "cannot read …" or "cannot write …".
QString importPhoto(const QString& input, const QString& folder, const MediaPreset& preset,
                    int quarterTurns);

// Copies a video under a new name into `folder` and crops the copy to the preset with ffmpeg;
// returns the path of the file kept. The input is never changed. Fails with "cannot copy …".
QCoro::Task<QString> importVideo(QString input, QString folder, MediaPreset preset,
                                 int quarterTurns, MediaLog log);

} // namespace tessivane
