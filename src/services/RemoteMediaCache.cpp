/*
 * Downloads a remote file into a folder under a fresh name and reports failure as no path instead
 * of an exception.
 */
#include "services/RemoteMediaCache.h"

#include "core/HttpClient.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>

namespace tessivane {

QString remoteMediaExtension(const QString& url) {
    // Taking the URL's path leaves the query out: "a.jpg?v=2" gives ".jpg". Just the part after
    // the last dot counts, and ".jpeg", five characters with its dot, still passes.
    const QString suffix = QFileInfo(QUrl(url).path()).suffix();
    // Letters and digits only: an address never puts a separator into the file's name.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
    if (suffix.isEmpty() || suffix.size() + 1 > 5 || !plain.match(suffix).hasMatch()) {
        return QStringLiteral(".bin");
    }
    return QLatin1Char('.') + suffix;
}

QCoro::Task<std::optional<QString>> cacheRemoteMedia(QString url, QString baseName, QString folder,
                                                     DownloadLimits limits) {
    if (!url.startsWith(QLatin1String("http"))) {
        co_return std::nullopt;
    }
    try {
        if (!QDir().mkpath(folder)) {
            co_return std::nullopt;
        }
        const QString path = QDir(folder).filePath(
            baseName + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces) +
            remoteMediaExtension(url));
        // QSaveFile writes to a temporary file and puts it at `path` on commit; leaving before
        // that, by return or exception, discards the data.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            co_return std::nullopt;
        }
        HttpClient client(HttpClient::Options{});
        auto downloading = boundedDownload(client, url, &file, limits);
        co_await downloading;
        if (!file.commit()) {
            co_return std::nullopt;
        }
        co_return path;
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace tessivane
