#pragma once

#include "core/HttpClient.h"
#include "services/AppUpdateInfo.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace tessivane {

class Registry;
class UpdateService;

// What the update dialog does, without its widgets: finds a verified installer in the cache,
// follows the background prefetch, downloads and starts the installer, or skips the version.
// The state changes only while the controller (and so the dialog) lives; closing it cancels
// its own download, whose partial file stays for resumption.
class UpdateDialogController : public QObject {
    Q_OBJECT
public:
    UpdateDialogController(Registry& registry, AppUpdateInfo info, QObject* parent = nullptr);
    ~UpdateDialogController() override;

    // The start-up offer: the manifest when it is to be shown, with the prefetch started when
    // automatic downloads are on or the update is forced; none otherwise. Never fails.
    static QCoro::Task<std::optional<AppUpdateInfo>> startupOffer(Registry& registry);
    // {pct} of "update.progress": the fraction in whole percent, kept within 0 … 100.
    static int percentOf(double fraction);

    const AppUpdateInfo& info() const { return _info; }
    bool downloading() const { return _downloading; }
    bool ready() const { return _ready; }
    // Set for good once an installer is being started: it is never started twice.
    bool installing() const { return _installing; }
    const std::optional<QString>& installer() const { return _installer; }
    const std::optional<double>& progress() const { return _progress; }
    // The message key of the error shown, if any.
    const std::optional<QString>& error() const { return _error; }
    bool forced() const { return _info.isForced(); }
    // The message key of the primary button.
    QString primaryLabel() const;

    // Once after the first frame: a verified installer at hand makes the dialog ready;
    // otherwise it shows the running prefetch and follows it from then on.
    QCoro::Task<> probeCache();
    // The primary button: installs what is at hand, or downloads and then installs.
    QCoro::Task<> start();
    QCoro::Task<> installCached();
    // "Later" (not for a forced update): this version is not offered at start-up again.
    void later();

signals:
    void changed();
    // The dialog is to close.
    void finished();

private:
    void _onPrefetch(std::optional<double> fraction);
    void _onPrefetchFailed();
    // The prefetch finished: the verified installer it left is at hand.
    QCoro::Task<> _takeCachedInstaller();
    void _fail(const std::exception_ptr& error);
    QCoro::Task<> _install(QString file);

    Registry& _registry;
    std::shared_ptr<UpdateService> _service;
    AppUpdateInfo _info;
    bool _downloading = false;
    bool _ready = false;
    bool _installing = false;
    std::optional<QString> _installer;
    std::optional<double> _progress;
    std::optional<QString> _error;
    std::shared_ptr<HttpCancelToken> _cancel;
};

} // namespace tessivane
