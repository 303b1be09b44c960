/*
 * Streams one download under two limits, size and total time, which share a single cancel token.
 * The size is tested on the announced length before the body and again on the bytes received; the
 * timer covers the time. Whichever limit trips sets its flag and cancels, and the flag later
 * decides which error the caller gets.
 */
#include "core/BoundedDownload.h"

#include "core/AppError.h"

#include <QTimer>

#include <memory>

namespace tessivane {

DownloadLimits DownloadLimits::picture() {
    return {.maxBytes = 25LL * 1024 * 1024, .deadline = std::chrono::seconds(60)};
}

DownloadLimits DownloadLimits::video() {
    return {.maxBytes = 512LL * 1024 * 1024, .deadline = std::chrono::minutes(15)};
}

QCoro::Task<> boundedDownload(HttpClient& client, QString url, QIODevice* sink,
                              DownloadLimits limits) {
    const auto stop = std::make_shared<HttpCancelToken>();
    bool tooLarge = false;
    bool tooSlow = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    // The flag is set before the cancel, so that the resulting `HttpError` can be told from a
    // cancellation that came from elsewhere.
    QObject::connect(&deadline, &QTimer::timeout, stop.get(), [&tooSlow, stop] {
        tooSlow = true;
        stop->cancel();
    });
    deadline.start(limits.deadline);
    const auto check = [&limits](const HttpResponse& head) {
        bool known = false;
        // A missing or non-numeric length leaves `known` false; the byte count in `progress` is
        // then the only size limit.
        const qint64 announced = head.header("Content-Length").trimmed().toLongLong(&known);
        if (known && announced > limits.maxBytes) {
            throw AppError(QStringLiteral("download_too_large"));
        }
    };
    const auto progress = [&tooLarge, &limits, stop](qint64 received, qint64) {
        // Exactly the limit is still accepted: for a picture 26,214,400 bytes pass and one more
        // cancels.
        if (received > limits.maxBytes && !tooLarge) {
            tooLarge = true;
            stop->cancel();
        }
    };
    try {
        auto downloading =
            client.download({.path = url, .cancelToken = stop}, sink, progress, check);
        co_await downloading;
    } catch (const HttpError& error) {
        // Only a cancellation caused by one of the two limits is swallowed here; network failures
        // and other cancellations go on to the caller unchanged.
        if (error.kind() != HttpError::Kind::cancelled || !(tooLarge || tooSlow)) {
            throw;
        }
    }
    // Tested even when the download ended without an error, since a limit may trip just as it
    // finishes. If both tripped, the size is reported.
    if (tooLarge) {
        throw AppError(QStringLiteral("download_too_large"));
    }
    if (tooSlow) {
        throw AppError(QStringLiteral("download_too_slow"));
    }
}

} // namespace tessivane
