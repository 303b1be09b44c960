#pragma once

#include "core/HttpClient.h"
#include "core/SharedResult.h"
#include "services/AppUpdateInfo.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tessivane {

class Launcher;
class Scheduler;

// Whether a newer build exists, which one the operator skipped, the verified download of its
// installer into the cache folder (resumed where it broke off), the background prefetch of
// it, and finally starting it and ending the program. No user interface.
class UpdateService : public QObject {
    Q_OBJECT
public:
    struct Environment {
        std::shared_ptr<Launcher> launcher;
        std::shared_ptr<Scheduler> scheduler;
        // Ends the program with the given exit code; QCoreApplication::exit when empty.
        std::function<void(int)> exit = {};
        // The cache folder; "tessivane_updates" in the temporary folder when empty.
        QString cacheDir = {};
        // The platform the manifest is asked for ("windows", "linux", "macos"); the running
        // one when empty.
        QString platform = {};
    };

    explicit UpdateService(Environment environment);
    ~UpdateService() override;

    // The manifest for this platform and version; none on any failure.
    QCoro::Task<std::optional<AppUpdateInfo>> checkForUpdate(QString locale);
    bool shouldPrompt(const AppUpdateInfo& info) const;

    std::optional<QString> getSkippedVersion() const;
    void skipVersion(const QString& version);
    void clearSkippedVersion();

    // Starts downloading the installer in the background (once per version and address; a
    // prefetch of another one cancels the running one). Answers the verified file, or none
    // when there is nothing to fetch, it failed or it was superseded. Never fails.
    QCoro::Task<std::optional<QString>> prefetch(AppUpdateInfo info);
    // The last fraction the prefetch reported; none before its first or after a failure.
    std::optional<double> lastPrefetchProgress() const { return _lastProgress; }

    // The verified installer: from the cache, from a running prefetch of the same installer
    // (waited for rather than written twice), or downloaded, resuming a partial file. Fails
    // with the HTTP client's error or "sha256_mismatch" (the file is then deleted).
    QCoro::Task<QString> downloadInstaller(AppUpdateInfo info,
                                           std::shared_ptr<HttpCancelToken> cancel,
                                           HttpProgress onProgress);
    // The installer of this manifest when the cache holds it and it still verifies.
    QCoro::Task<std::optional<QString>> getCachedInstaller(AppUpdateInfo info) const;
    static QString resolveDownloadUri(const QString& url);
    // Starts the installer (verified once more against the cache's record) and ends the
    // program 400 ms later with exit code 0. Fails, starting nothing, when the file does not
    // verify ("sha256_mismatch") or cannot be started ("installer_start_failed").
    QCoro::Task<> installAndRestart(QString file);

    QString _cacheDir() const;
    QString _destFile(const AppUpdateInfo& info) const;
    // True only when the file's SHA-256 equals `digest`; a missing digest never verifies.
    static QCoro::Task<bool> _shaOk(QString file, std::optional<QString> digest);
    // The record of the last complete installer; none when absent or unreadable.
    static std::optional<Json> _readCacheMeta();
    static void _writeCacheMeta(const AppUpdateInfo& info, const QString& path, qint64 size);

signals:
    // Every prefetch progress as it happens: none when a prefetch starts or fails, then
    // fractions up to 1.0 when its installer is verified.
    void prefetchProgressStream(std::optional<double> fraction);
    // The byte counts behind the fractions, for a download waiting on the prefetch.
    void prefetchBytes(qint64 received, qint64 total);
    // The running prefetch failed (it was not superseded); it also sent none.
    void prefetchFailed();

private:
    struct Prefetch;

    // The download itself; touches no member, so it may outlive the service.
    static QCoro::Task<QString> fetchInstaller(QString dest, AppUpdateInfo info,
                                               std::shared_ptr<HttpCancelToken> cancel,
                                               HttpProgress onProgress);
    static QCoro::Task<std::optional<QString>>
    runPrefetch(QPointer<UpdateService> self, std::shared_ptr<Prefetch> prefetch, QString dest);
    void reportPrefetch(std::optional<double> fraction);

    Environment _env;
    std::shared_ptr<Prefetch> _prefetch;
    std::optional<double> _lastProgress;
};

} // namespace tessivane
