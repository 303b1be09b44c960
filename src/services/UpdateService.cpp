/*
 * Asks the server for a newer build, downloads its installer with resume, verifies it by SHA-256
 * and hands it to the launcher. The foreground download and the background prefetch share one
 * download routine and one destination name, and the foreground one waits on a running prefetch of
 * the same installer instead of writing beside it. A JSON record in the local preferences names
 * the finished installer and its digest. It is written only after a digest matched, dropped before
 * the file is written again, and read by the cache lookup and the launch, so a launch needs a
 * completed download first.
 */
#include "services/UpdateService.h"

#include "core/AppConfig.h"
#include "core/AppError.h"
#include "core/Background.h"
#include "core/LocalPrefs.h"
#include "core/LogCategories.h"
#include "core/Scheduler.h"
#include "core/SettledSignal.h"
#include "core/platform/Launcher.h"
#include "core/platform/PlatformName.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tessivane {

namespace {

const QString kSkippedVersionKey = QStringLiteral("tessivane_update_skipped_version");
const QString kCacheMetaKey = QStringLiteral("tessivane_update_cache_meta");
const QString kFallbackInstallerName = QStringLiteral("tessivane-update.exe");

// A manifest can announce an update yet lack a version or an address; such a one is neither
// prompted for nor prefetched.
bool offerable(const AppUpdateInfo& info) {
    return info.updateAvailable && !info.latest.isEmpty() && !info.url.isEmpty();
}

bool sameInstaller(const AppUpdateInfo& a, const AppUpdateInfo& b) {
    return a.latest == b.latest && a.url == b.url;
}

// A name from the manifest as one harmless file-name piece: no separators, no "..".
QString fileNamePiece(const QString& text) {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    // For example "1.2/../3" first becomes "1.2_.._3" and then "1.2___3".
    QString piece = text;
    piece.replace(unsafe, QStringLiteral("_"));
    while (piece.contains(QLatin1String(".."))) {
        piece.replace(QLatin1String(".."), QLatin1String("_"));
    }
    return piece;
}

// The file name in the address's path, when it has one with an extension.
QString installerName(const QString& address) {
    // The path excludes the query, so "/get/setup.exe?x=1" gives "setup.exe", while "/get/" and
    // "/get/latest" give the fallback name. Without a slash lastIndexOf returns -1, and the + 1
    // then takes the whole path.
    const QString path = QUrl(address).path();
    const QString segment = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return segment.isEmpty() || !segment.contains(QLatin1Char('.')) ? kFallbackInstallerName
                                                                    : segment;
}

// Text that is empty or not a number gives none, which keeps an unknown length apart from a length
// of 0.
std::optional<qint64> contentLength(const HttpResponse& response) {
    bool ok = false;
    const qint64 length = response.header("content-length").trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(length) : std::nullopt;
}

std::optional<QString> storedCacheMeta() {
    return LocalPrefs::instance().read(kCacheMetaKey);
}

// The cached installer of this manifest when it still verifies; one that no longer does is
// deleted, unless a download has taken the file over while it was being checked.
QCoro::Task<std::optional<QString>> cachedInstaller(AppUpdateInfo info) {
    // The raw text is kept to be compared after the hash, because the record can be replaced or
    // removed while this coroutine waits. Nothing suspends between this read and the next, so both
    // see the same record.
    const std::optional<QString> stored = storedCacheMeta();
    const auto meta = UpdateService::_readCacheMeta();
    if (!meta) {
        co_return std::nullopt;
    }
    const QString path = jsonMemberText(*meta, "path").value_or(QString());
    // A record of another version or address is left alone together with its file; only a file
    // that fails its digest is removed.
    if (jsonMemberText(*meta, "version") != info.latest ||
        jsonMemberText(*meta, "url") != info.url || path.isEmpty() || !QFileInfo(path).isFile()) {
        co_return std::nullopt;
    }
    auto verifying = UpdateService::_shaOk(path, info.sha256);
    if (co_await verifying) {
        co_return path;
    }
    if (storedCacheMeta() == stored) {
        QFile::remove(path);
    }
    co_return std::nullopt;
}

// The file is about to be written: the record no longer describes a complete installer.
void forgetCacheMetaOf(const QString& path) {
    // A record that names another path stays, since that installer is not about to change.
    const auto meta = UpdateService::_readCacheMeta();
    if (meta && jsonMemberText(*meta, "path") == path) {
        LocalPrefs::instance().remove(kCacheMetaKey);
    }
}

} // namespace

// One background download, shared by the service and the coroutine that runs it. The identity of
// the pointer, not the content, tells the current prefetch from a superseded one.
struct UpdateService::Prefetch {
    AppUpdateInfo info;
    std::shared_ptr<HttpCancelToken> cancel;
    std::shared_ptr<SharedResult<std::optional<QString>>> result;
};

UpdateService::UpdateService(Environment environment)
    : _env(std::move(environment)) {
    // The platform and the exit function get substitutes when empty; the launcher and the
    // scheduler do not, and installAndRestart uses both without a test.
    if (_env.platform.isEmpty()) {
        _env.platform = platformName();
    }
    if (!_env.exit) {
        _env.exit = [](int code) { QCoreApplication::exit(code); };
    }
}

// The running coroutine holds its own share of the prefetch, so destroying the service would not
// stop the download; the token does.
UpdateService::~UpdateService() {
    if (_prefetch) {
        _prefetch->cancel->cancel();
    }
}

QCoro::Task<std::optional<AppUpdateInfo>> UpdateService::checkForUpdate(QString locale) {
    HttpClient::Options options;
    options.baseUrl = QUrl(AppConfig::cloudApiBaseUrl);
    options.connectTimeout = std::chrono::seconds(12);
    options.receiveTimeout = std::chrono::seconds(12);
    options.headers.insert("Accept", "application/json");
    HttpClient client(options);
    HttpRequest request{.path = QStringLiteral("/api/v1/site/app/update"),
                        .query = {{QStringLiteral("platform"), _env.platform},
                                  {QStringLiteral("current"), AppConfig::version}}};
    if (!locale.isEmpty()) {
        request.query.append({QStringLiteral("locale"), locale});
    }
    HttpResponse response;
    try {
        auto sending = client.send(std::move(request));
        response = co_await sending;
    } catch (const std::exception& error) {
        // A failed request is only logged: the caller gets the same none as for an unusable
        // answer.
        qCDebug(lcUpdate) << "update check failed:" << error.what();
        co_return std::nullopt;
    }
    const Json body = parseJson(response.body);
    if (!body.is_object()) {
        co_return std::nullopt;
    }
    // Only an explicit false rejects the answer; a missing "ok", or one that is not a boolean,
    // lets it through.
    if (const auto ok = body.find("ok"); ok != body.end() && ok->is_boolean() && !ok->get<bool>()) {
        co_return std::nullopt;
    }
    co_return AppUpdateInfo::fromJson(body);
}

bool UpdateService::shouldPrompt(const AppUpdateInfo& info) const {
    if (!offerable(info)) {
        return false;
    }
    // A forced update ignores the skip. Otherwise just the exact version skipped stays quiet, so
    // after skipping 1.4 the operator is still asked about 1.5. With nothing skipped, none never
    // equals a version and the prompt appears.
    return info.isForced() || getSkippedVersion() != info.latest;
}

std::optional<QString> UpdateService::getSkippedVersion() const {
    return LocalPrefs::instance().read(kSkippedVersionKey);
}

void UpdateService::skipVersion(const QString& version) {
    LocalPrefs::instance().write(kSkippedVersionKey, version);
}

void UpdateService::clearSkippedVersion() {
    LocalPrefs::instance().remove(kSkippedVersionKey);
}

QString UpdateService::resolveDownloadUri(const QString& url) {
    QString trimmed = url.trimmed();
    // Only http and https count as absolute; anything else is taken as a path on the vendor's
    // site. With the base's trailing slashes cut, "files/a.exe" and "/files/a.exe" lead to the
    // same address.
    if (trimmed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        trimmed.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        return trimmed;
    }
    QString base = AppConfig::vendorSiteUrl;
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return trimmed.startsWith(QLatin1Char('/')) ? base + trimmed
                                                : base + QLatin1Char('/') + trimmed;
}

QString UpdateService::_cacheDir() const {
    return _env.cacheDir.isEmpty()
               ? QDir(QDir::tempPath()).filePath(QStringLiteral("tessivane_updates"))
               : _env.cacheDir;
}

QString UpdateService::_destFile(const AppUpdateInfo& info) const {
    // The version leads the name so that two versions offered at one address get separate files,
    // and a partial one is not continued with bytes of the other. "1.5.0" and "setup.exe" give
    // "1.5.0_setup.exe".
    const QString name = fileNamePiece(info.latest) + QLatin1Char('_') +
                         fileNamePiece(installerName(resolveDownloadUri(info.url)));
    return QDir(_cacheDir()).filePath(name);
}

QCoro::Task<bool> UpdateService::_shaOk(QString file, std::optional<QString> digest) {
    if (!digest || digest->trimmed().isEmpty()) {
        co_return false;
    }
    auto hashing = runInBackground([file]() -> QString {
        QFile input(file);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // A file that cannot be opened or read gives an empty text, which the test below rejects
        // before any comparison.
        if (!input.open(QIODevice::ReadOnly) || !hash.addData(&input)) {
            return {};
        }
        return QString::fromLatin1(hash.result().toHex());
    });
    const QString actual = co_await hashing;
    // toHex writes lower-case letters, so a digest given in capitals is lowered before it is
    // compared.
    co_return !actual.isEmpty() && actual == digest->trimmed().toLower();
}

std::optional<Json> UpdateService::_readCacheMeta() {
    const auto stored = storedCacheMeta();
    if (!stored || stored->isEmpty()) {
        return std::nullopt;
    }
    Json meta = parseJson(stored->toUtf8());
    if (!meta.is_object()) {
        return std::nullopt;
    }
    return meta;
}

void UpdateService::_writeCacheMeta(const AppUpdateInfo& info, const QString& path, qint64 size) {
    // The address is stored as the manifest gave it, not resolved, because cachedInstaller
    // compares it with info.url in that same form.
    const Json meta{{"version", info.latest},
                    {"url", info.url},
                    {"sha256", info.sha256 ? Json(*info.sha256) : Json(nullptr)},
                    {"path", path},
                    {"size", size}};
    LocalPrefs::instance().write(kCacheMetaKey, QString::fromStdString(meta.dump()));
}

QCoro::Task<std::optional<QString>> UpdateService::getCachedInstaller(AppUpdateInfo info) const {
    // The helper's task is passed on and info moved into it, so the task refers to nothing in this
    // service.
    return cachedInstaller(std::move(info));
}

QCoro::Task<QString> UpdateService::downloadInstaller(AppUpdateInfo info,
                                                      std::shared_ptr<HttpCancelToken> cancel,
                                                      HttpProgress onProgress) {
    // Taken before the first wait. Nothing after the waits below reads a member, so the service
    // may be gone by then.
    const QString dest = _destFile(info);
    // The prefetch of this installer writes the same file: follow it instead.
    if (_prefetch && sameInstaller(_prefetch->info, info)) {
        // This share keeps the result alive when runPrefetch resets _prefetch or a newer prefetch
        // replaces it.
        const auto pending = _prefetch->result;
        // The end of the prefetch and a cancel both fire this one signal, so a single wait covers
        // them and the loop's condition finds out which came.
        SettledSignal wake;
        QObject::connect(pending->notifier(), &SettledSignal::settled, &wake,
                         &SettledSignal::settled);
        if (cancel) {
            QObject::connect(cancel.get(), &HttpCancelToken::cancelled, &wake,
                             &SettledSignal::settled);
        }
        if (onProgress) {
            // With wake as the context object the connection ends with this block, so onProgress
            // hears nothing from the prefetch once the wait is over.
            QObject::connect(this, &UpdateService::prefetchBytes, &wake, onProgress);
        }
        // The state is tested before the first wait: a prefetch already settled, or a token
        // already cancelled, sends no further signal to wake this coroutine.
        while (pending->state() == SharedResult<std::optional<QString>>::State::loading &&
               !(cancel && cancel->isCancelled())) {
            auto waking = qCoro(&wake, &SettledSignal::settled);
            co_await waking;
        }
        // The cancel ends this wait alone, as the prefetch runs on under its own token. It is
        // tested before the result, so a cancelled call throws even if the file has just become
        // ready.
        if (cancel && cancel->isCancelled()) {
            throw HttpError(HttpError::Kind::cancelled, std::nullopt, {},
                            QStringLiteral("request cancelled"));
        }
        // There are two layers: the outer one says whether the prefetch settled with a value, the
        // inner one whether that value is a file.
        if (const auto& file = pending->value(); file && *file) {
            co_return **file;
        }
        // It failed or was superseded: download here, resuming what it left.
    }
    auto fetching = fetchInstaller(dest, std::move(info), std::move(cancel), std::move(onProgress));
    const QString file = co_await fetching;
    co_return file;
}

QCoro::Task<QString> UpdateService::fetchInstaller(QString dest, AppUpdateInfo info,
                                                   std::shared_ptr<HttpCancelToken> cancel,
                                                   HttpProgress onProgress) {
    const auto report = [&onProgress](qint64 received, qint64 total) {
        if (onProgress) {
            onProgress(received, total);
        }
    };
    auto probing = cachedInstaller(info);
    if (const auto cached = co_await probing) {
        // A cached installer counts as one of one, which a progress display shows as complete.
        report(1, 1);
        co_return *cached;
    }
    QDir().mkpath(QFileInfo(dest).absolutePath());
    // From here on the file is this download's: a check of the cache leaves it alone.
    forgetCacheMetaOf(dest);
    const QString source = resolveDownloadUri(info.url);
    HttpClient::Options options;
    options.connectTimeout = std::chrono::seconds(30);
    options.receiveTimeout = std::chrono::seconds(1800);
    HttpClient client(options);

    // The length of the partial file alone decides where the download goes on. The Range header,
    // the open mode and the progress all follow from have, so each removal of the file before a
    // new attempt must also set it to 0.
    qint64 have = QFileInfo(dest).isFile() ? QFileInfo(dest).size() : 0;
    std::optional<qint64> remote;
    try {
        // The size is a help, not a condition: if this request fails, remote stays empty and the
        // download goes ahead.
        auto asking = client.send({.method = "HEAD", .path = source, .cancelToken = cancel});
        const HttpResponse head = co_await asking;
        remote = contentLength(head);
    } catch (const std::exception& error) {
        qCDebug(lcUpdate) << "size of the installer unknown:" << error.what();
    }
    if (remote && have > *remote) {
        // More than the installer holds: not a prefix of it.
        qCDebug(lcUpdate) << "the partial installer is larger than announced; starting over";
        QFile::remove(dest);
        have = 0;
    }
    // The file is as long as announced, perhaps finished by an earlier run that recorded nothing,
    // so its digest decides without another download. On a mismatch it must go, since no bytes are
    // left to resume. An empty remote never equals have.
    if (have > 0 && remote == have) {
        auto verifying = _shaOk(dest, info.sha256);
        if (co_await verifying) {
            _writeCacheMeta(info, dest, have);
            report(have, have);
            co_return dest;
        }
        QFile::remove(dest);
        have = 0;
    }

    // Opened in the head check below, because only the status tells whether to append or to start
    // over.
    QFile file(dest);
    qint64 total = -1;
    const HttpHeadCheck check = [&](const HttpResponse& head) {
        if (head.status != 200 && head.status != 206) {
            throw HttpError(HttpError::Kind::badResponse, head.status, {},
                            QStringLiteral("HTTP %1").arg(head.status));
        }
        // A 200 carries the whole installer; appended to the partial file, it would repeat the
        // beginning.
        if (head.status == 200 && have > 0) {
            qCDebug(lcUpdate) << "the server ignored the range; downloading from the start";
            QFile::remove(dest);
            have = 0;
        }
        if (!file.open(have == 0 ? QIODevice::WriteOnly | QIODevice::Truncate
                                 : QIODevice::WriteOnly | QIODevice::Append)) {
            throw AppError(QStringLiteral("installer_write_failed"));
        }
        const qint64 length = contentLength(head).value_or(0);
        // After a range request the content length covers only the rest: 400 bytes on disk and 600
        // to come make 1000. Without any size the total stays -1 and no progress is reported.
        total = remote ? *remote : (length >= 1 ? have + length : -1);
    };
    const HttpProgress progress = [&](qint64 received, qint64) {
        if (total > 0) {
            // received counts the bytes of this request, so the part already on disk is added; the
            // client's own total is ignored, as it would leave that part out.
            report(have + received, total);
        }
    };
    for (bool again = true; again;) {
        again = false;
        HttpRequest request{.path = source, .cancelToken = cancel};
        if (have >= 1) {
            // Offsets count from 0, so with 400 bytes on disk "bytes=400-" asks for the first byte
            // still missing.
            request.headers.insert("Range", "bytes=" + QByteArray::number(have) + "-");
        }
        auto downloading = client.download(std::move(request), &file, progress, check);
        try {
            co_await downloading;
        } catch (const HttpError& error) {
            // The server cannot continue from the partial file: once more from the start.
            if (error.status() != 416 || have == 0) {
                // The partial file stays on disk, and the next call goes on from its length.
                throw;
            }
            qCDebug(lcUpdate) << "the server refused the range; downloading from the start";
            file.close();
            QFile::remove(dest);
            // With have at 0 the next request carries no Range, and a further 416 is rethrown
            // above, so there is at most one retry.
            have = 0;
            again = true;
        }
    }
    // QFile buffers its writes, so a full disk may show only at the flush. The bytes must also be
    // out before _shaOk, which opens the file on its own.
    const bool written = file.flush() && file.error() == QFileDevice::NoError;
    file.close();
    if (!written) {
        throw AppError(QStringLiteral("installer_write_failed"));
    }
    auto verifying = _shaOk(dest, info.sha256);
    // The hash covers the resumed beginning too, so a partial file left from different content is
    // caught here. It is removed because a later resume would keep the wrong bytes.
    if (!co_await verifying) {
        QFile::remove(dest);
        throw AppError(QStringLiteral("sha256_mismatch"));
    }
    // The record comes last: a run that breaks off earlier leaves a partial file without one,
    // which cachedInstaller does not offer.
    _writeCacheMeta(info, dest, QFileInfo(dest).size());
    co_return dest;
}

QCoro::Task<std::optional<QString>> UpdateService::prefetch(AppUpdateInfo info) {
    if (!offerable(info)) {
        co_return std::nullopt;
    }
    std::shared_ptr<SharedResult<std::optional<QString>>> pending;
    if (_prefetch && sameInstaller(_prefetch->info, info)) {
        // A second caller joins the running download and gets the same answer.
        pending = _prefetch->result;
    } else {
        if (_prefetch) {
            qCDebug(lcUpdate) << "prefetch of" << _prefetch->info.latest << "superseded";
            _prefetch->cancel->cancel();
        }
        auto started = std::make_shared<Prefetch>(
            Prefetch{.info = info,
                     .cancel = std::make_shared<HttpCancelToken>(),
                     .result = std::make_shared<SharedResult<std::optional<QString>>>()});
        // Set before the start: runPrefetch compares _prefetch with its own share and would take
        // itself for superseded if it ran first.
        _prefetch = started;
        reportPrefetch(std::nullopt);
        // The download can outlast the service, so the task gets a guarded pointer, which turns
        // null, instead of this.
        const QPointer<UpdateService> self(this);
        const QString dest = _destFile(info);
        pending = started->result;
        pending->start([self, started, dest] { return runPrefetch(self, started, dest); });
    }
    auto waiting = pending->wait();
    const std::optional<QString> file = co_await waiting;
    co_return file;
}

QCoro::Task<std::optional<QString>> UpdateService::runPrefetch(QPointer<UpdateService> self,
                                                               std::shared_ptr<Prefetch> prefetch,
                                                               QString dest) {
    // Only the prefetch the service still runs reports; a superseded one stays silent.
    const auto current = [](const QPointer<UpdateService>& service,
                            const std::shared_ptr<Prefetch>& running) {
        return service && service->_prefetch == running;
    };
    std::optional<QString> file;
    bool cancelled = false;
    try {
        auto fetching =
            fetchInstaller(dest, prefetch->info, prefetch->cancel,
                           [self, prefetch, current](qint64 received, qint64 total) {
                               // The total is tested because it is the divisor below: 500 of 1000
                               // bytes give 0.5, and the 1 of 1 of a cached installer gives 1.0 at
                               // once.
                               if (total > 0 && current(self, prefetch)) {
                                   emit self->prefetchBytes(received, total);
                                   self->reportPrefetch(double(received) / double(total));
                               }
                           });
        file = co_await fetching;
    } catch (const HttpError& error) {
        // A cancel is told apart from the other errors so that no prefetchFailed follows it.
        cancelled = error.kind() == HttpError::Kind::cancelled;
        qCDebug(lcUpdate) << "prefetch failed:" << error.message();
    } catch (const std::exception& error) {
        qCDebug(lcUpdate) << "prefetch failed:" << error.what();
    }
    if (current(self, prefetch)) {
        if (file) {
            // Sent even when the size stayed unknown and no fraction came before it.
            self->reportPrefetch(1.0);
        } else if (!cancelled) {
            self->reportPrefetch(std::nullopt);
            emit self->prefetchFailed();
        }
        // Done: a later prefetch of this version starts afresh.
        self->_prefetch.reset();
    }
    co_return file;
}

void UpdateService::reportPrefetch(std::optional<double> fraction) {
    // Stored before the signal, so a slot that asks lastPrefetchProgress sees the new value.
    _lastProgress = fraction;
    emit prefetchProgressStream(fraction);
}

QCoro::Task<> UpdateService::installAndRestart(QString file) {
    // These copies are made before the first wait, since the service can be destroyed during the
    // hash or the launch; nothing below reads a member.
    const std::shared_ptr<Launcher> launcher = _env.launcher;
    const std::shared_ptr<Scheduler> scheduler = _env.scheduler;
    const std::function<void(int)> exit = _env.exit;
    const QString platform = _env.platform;
    const QPointer<UpdateService> self(this);
    // Nothing runs that does not match the digest the manifest gave for it.
    const auto meta = _readCacheMeta();
    std::optional<QString> digest;
    // Only a record of this very path supplies a digest. For another file it stays empty, _shaOk
    // answers false and nothing is started.
    if (meta && jsonMemberText(*meta, "path") == file) {
        digest = jsonMemberText(*meta, "sha256");
    }
    auto verifying = _shaOk(file, digest);
    if (!co_await verifying) {
        throw AppError(QStringLiteral("sha256_mismatch"));
    }
    auto starting = launcher->perform(installerLaunchStep(file, platform));
    if (!co_await starting) {
        throw AppError(QStringLiteral("installer_start_failed"));
    }
    qCInfo(lcUpdate) << "installer started; ending the program";
    // The timer needs a living context object: the service, or the application when the service
    // went away during the waits. The callback carries its own copy of exit for the same reason.
    scheduler->after(std::chrono::milliseconds(400),
                     self ? static_cast<QObject*>(self.data()) : qApp, [exit] { exit(0); });
}

} // namespace tessivane
