/*
 * Decides at startup whether to offer an update, then drives the update dialog from download to
 * installation. An installer can come from the cache, from a prefetch running in the service, or
 * from the dialog's own download. The three meet in the same state: the downloading flag, the
 * progress, the ready flag and the installer path, with a changed signal after updates. A cancel
 * token marks the dialog's own download and keeps the prefetch handlers from overruling it.
 */
#include "controllers/update/UpdateDialogController.h"

#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/SettingsProviders.h"
#include "providers/StartTask.h"
#include "providers/UpdateProviders.h"
#include "services/UpdateService.h"

#include <QPointer>

#include <cmath>

namespace tessivane {

UpdateDialogController::UpdateDialogController(Registry& registry, AppUpdateInfo info,
                                               QObject* parent)
    : QObject(parent)
    , _registry(registry)
    , _service(registry.read(updateServiceProvider))
    , _info(std::move(info)) {}

// Ends a download the dialog started itself; a prefetch has no token here and is not cancelled.
UpdateDialogController::~UpdateDialogController() {
    if (_cancel) {
        _cancel->cancel();
    }
}

QCoro::Task<std::optional<AppUpdateInfo>> UpdateDialogController::startupOffer(Registry& registry) {
    try {
        const std::shared_ptr<UpdateService> service = registry.read(updateServiceProvider);
        const QString lang = registry.read(l10nProvider).lang();
        auto checking = service->checkForUpdate(lang);
        const std::optional<AppUpdateInfo> info = co_await checking;
        if (!info || !service->shouldPrompt(*info)) {
            co_return std::nullopt;
        }
        bool autoDownload = false;
        // Has its own handler so that a settings error costs only the automatic prefetch; in the
        // outer one it would drop the whole offer.
        try {
            auto loading = registry.future(settingsProvider);
            const AppSettings settings = co_await loading;
            autoDownload = settings.autoDownloadUpdates;
        } catch (const std::exception&) {
            // Unreadable settings start no prefetch; the offer still stands.
        }
        // A forced update is prefetched even with automatic downloads switched off. The prefetch
        // is not awaited here, so the offer does not wait for it to finish.
        if (autoDownload || info->isForced()) {
            startTask(&registry, registry, service->prefetch(*info));
        }
        co_return info;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

int UpdateDialogController::percentOf(double fraction) {
    // Clamped before rounding: 0.456 gives 46, and a fraction of 1.2 gives 100 rather than 120.
    return static_cast<int>(std::lround(std::clamp(fraction * 100.0, 0.0, 100.0)));
}

// Returns a text key, not the text. Downloading is tested first because installCached() sets that
// flag while the installer is still marked ready.
QString UpdateDialogController::primaryLabel() const {
    if (_downloading) {
        return QStringLiteral("update.downloading");
    }
    return _ready ? QStringLiteral("update.install_now") : QStringLiteral("update.now");
}

QCoro::Task<> UpdateDialogController::probeCache() {
    const QPointer<UpdateDialogController> self(this);
    const std::shared_ptr<UpdateService> service = _service;
    auto probing = service->getCachedInstaller(_info);
    const std::optional<QString> file = co_await probing;
    if (!self) {
        co_return;
    }
    if (file) {
        _ready = true;
        _installer = file;
        _progress = 1.0;
        emit changed();
        co_return;
    }
    // A last value below 1.0 is taken as a prefetch under way: 0.4 opens the dialog as downloading
    // at 40 percent. With no value, or at 1.0, the dialog stays idle.
    if (const auto last = service->lastPrefetchProgress(); last && *last < 1.0) {
        _downloading = true;
        _progress = last;
    }
    // Connected only when the cache held nothing, as a ready installer needs no prefetch news.
    // Each call that gets here connects again, so probe once per dialog or the handlers run twice
    // per signal.
    connect(service.get(), &UpdateService::prefetchProgressStream, this,
            &UpdateDialogController::_onPrefetch);
    connect(service.get(), &UpdateService::prefetchFailed, this,
            &UpdateDialogController::_onPrefetchFailed);
    emit changed();
}

void UpdateDialogController::_onPrefetch(std::optional<double> fraction) {
    if (!fraction) {
        return;
    }
    _downloading = *fraction < 1.0;
    _progress = fraction;
    emit changed();
    if (*fraction < 1.0) {
        return;
    }
    // The signal carries only a fraction, so at 1.0 the path has to be looked up in the cache.
    startTask(this, _registry, _takeCachedInstaller());
}

QCoro::Task<> UpdateDialogController::_takeCachedInstaller() {
    const QPointer<UpdateDialogController> self(this);
    const std::shared_ptr<UpdateService> service = _service;
    auto probing = service->getCachedInstaller(_info);
    const std::optional<QString> file = co_await probing;
    // Without a file the state stays as the last progress signal left it, and the dialog does not
    // become ready.
    if (self && file) {
        _ready = true;
        _installer = file;
        _downloading = false;
        _progress = 1.0;
        emit changed();
    }
}

void UpdateDialogController::_onPrefetchFailed() {
    // The dialog's own download, or an installer at hand, is not the prefetch's business.
    if (_cancel || _ready) {
        return;
    }
    // Dropping this flag lets start() past its first test, so the operator can download from the
    // dialog instead.
    _downloading = false;
    _progress.reset();
    _error = QStringLiteral("update.download_fail");
    emit changed();
}

QCoro::Task<> UpdateDialogController::start() {
    // The downloading flag also covers a prefetch that is being followed, so no second download
    // starts beside it.
    if (_installing || _downloading) {
        co_return;
    }
    if (_ready && _installer) {
        auto installing = installCached();
        co_await installing;
        co_return;
    }
    _downloading = true;
    _progress.reset();
    _error.reset();
    // Set before the download begins, so that the destructor can stop it and a failing prefetch is
    // ignored from here on.
    _cancel = std::make_shared<HttpCancelToken>();
    emit changed();
    const QPointer<UpdateDialogController> self(this);
    const std::shared_ptr<UpdateService> service = _service;
    try {
        auto downloading =
            service->downloadInstaller(_info, _cancel, [self](qint64 received, qint64 total) {
                // The download can outlive the dialog, hence the pointer test. A total of 0 or
                // less gives no fraction and leaves the progress empty; 3 of 12 bytes gives 0.25.
                if (self && total > 0) {
                    self->_progress = double(received) / double(total);
                    emit self->changed();
                }
            });
        const QString file = co_await downloading;
        if (!self) {
            co_return;
        }
        _progress = 1.0;
        _ready = true;
        _installer = file;
        auto installing = _install(file);
        co_await installing;
    } catch (const HttpError& error) {
        // A cancelled download is no error to show, and the dialog may already be destroyed, so no
        // member is touched.
        if (error.kind() == HttpError::Kind::cancelled || !self) {
            co_return;
        }
        _cancel.reset();
        _downloading = false;
        _error = QStringLiteral("update.download_fail");
        emit changed();
    } catch (...) {
        if (self) {
            _fail(std::current_exception());
        }
    }
}

QCoro::Task<> UpdateDialogController::installCached() {
    if (!_installer || _installing) {
        co_return;
    }
    // Shows the start of the installer as work in progress and makes start() turn back meanwhile.
    _downloading = true;
    _error.reset();
    const QPointer<UpdateDialogController> self(this);
    try {
        auto installing = _install(*_installer);
        co_await installing;
    } catch (...) {
        if (self) {
            _fail(std::current_exception());
        }
    }
}

QCoro::Task<> UpdateDialogController::_install(QString file) {
    // From here the buttons stay off, whatever the start says: an installer that may be
    // running is never started again.
    _installing = true;
    emit changed();
    const std::shared_ptr<UpdateService> service = _service;
    auto installing = service->installAndRestart(file);
    co_await installing;
}

// Rethrows the stored exception only to read its message. The choice between the two texts rests
// on the lowercase word "sha256" in it, so rewording that message in the service changes what is
// shown here. Anything that is not a std::exception leaves the text empty and counts as a failed
// download.
void UpdateDialogController::_fail(const std::exception_ptr& error) {
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    const bool checksum = text.contains(QLatin1String("sha256"));
    if (checksum) {
        // What was at hand no longer verifies: the next try downloads it again.
        _ready = false;
        _installer.reset();
        _progress.reset();
    }
    _cancel.reset();
    _downloading = false;
    _error = checksum ? QStringLiteral("update.sha_fail") : QStringLiteral("update.download_fail");
    emit changed();
}

void UpdateDialogController::later() {
    // A forced update can be neither skipped nor dismissed this way: no version is recorded and
    // finished is not emitted.
    if (forced()) {
        return;
    }
    _service->skipVersion(_info.latest);
    emit finished();
}

} // namespace tessivane
