#pragma once

#include "core/HttpClient.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

class QIODevice;

namespace tessivane {

// How much a download from an address that came from outside may bring, and for how long.
struct DownloadLimits {
    qint64 maxBytes = 0;
    // For the whole download, however steadily the bytes come.
    std::chrono::milliseconds deadline{0};

    // A picture (a photo or a gallery tile) and a video.
    static DownloadLimits picture();
    static DownloadLimits video();
};

// Streams `url` into `sink` through `client`. Fails with AppError "download_too_large" when the
// answer announces or brings more than the limit, and "download_too_slow" when it has not ended
// by the deadline; the sink may then hold a part, which the caller discards (QSaveFile, a
// buffer).
QCoro::Task<> boundedDownload(HttpClient& client, QString url, QIODevice* sink,
                              DownloadLimits limits);

} // namespace tessivane
