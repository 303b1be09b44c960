/*
 * Puts the shared application log behind one object: the log's change signal is passed on
 * unaltered, and clearing or exporting leaves its own line in that same log. Export is a coroutine
 * that needs the controller only for its closing signal.
 */
#include "controllers/workstation/ActivityLogController.h"

#include "core/FormatApiError.h"
#include "providers/L10nProvider.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "providers/StartTask.h"

#include <QPointer>

namespace tessivane {

ActivityLogController::ActivityLogController(Registry& registry, QObject* parent)
    : QObject(parent)
    , _registry(registry)
    , _log(registry.read(appLogProvider)) {
    connect(_log.get(), &AppLogService::changed, this, &ActivityLogController::changed);
    onLanguageChange(registry, this, [this] { emit languageChanged(); });
}

L10n ActivityLogController::l10n() const {
    return _registry.read(l10nProvider);
}

void ActivityLogController::clear() {
    // The line is added after the clearing, so the emptied log begins with it.
    _log->clear();
    _log->info(l10n().t(QStringLiteral("log.cleared")));
}

void ActivityLogController::exportLog() {
    startTask(this, _registry, _export());
}

QCoro::Task<> ActivityLogController::_export() {
    QPointer<ActivityLogController> self(this);
    // The shared log and the translations are taken before the wait, so the outcome can still be
    // logged when the controller is gone by then.
    const auto log = _log;
    const L10n l10n = this->l10n();
    try {
        auto exporting = log->exportCsv();
        const QString path = co_await exporting;
        log->info(l10n.t(QStringLiteral("log.exported"), {{QStringLiteral("path"), path}}));
        if (self) {
            emit self->exported(path);
        }
    } catch (const std::exception& error) {
        log->error(l10n.t(QStringLiteral("log.export_failed"),
                          {{QStringLiteral("error"), formatApiError(error, l10n)}}));
    }
}

} // namespace tessivane
