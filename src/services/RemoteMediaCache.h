#pragma once

#include "core/BoundedDownload.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tessivane {

// Keeps a local copy of a marketplace file in `folder` (created when missing) as
// baseName + "-" + a new UUID + the URL path's extension (".bin" when it has none, one longer
// than 5 characters with its dot, or one of other characters than letters and digits). None for an
// address that does not start with "http", on an answer beyond `limits` and on any failure;
// nothing half-written stays behind.
QCoro::Task<std::optional<QString>> cacheRemoteMedia(QString url, QString baseName, QString folder,
                                                     DownloadLimits limits);

// The extension the cached copy of `url` gets, with its dot.
QString remoteMediaExtension(const QString& url);

} // namespace tessivane
