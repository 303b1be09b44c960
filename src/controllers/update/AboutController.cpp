/*
 * Runs the manual update check and opens the web site for the about panel. checkUpdate keeps one
 * flag set from its start until the offer is finished or a notice is out, so a second call in that
 * time returns at once. Results travel as signals or through the offer the caller hands in.
 */
#include "controllers/update/AboutController.h"

#include "core/AppConfig.h"
#include "core/ShopifyApiVersion.h"
#include "core/platform/PlatformName.h"
#include "providers/L10nProvider.h"
#include "providers/LauncherProviders.h"
#include "providers/Registry.h"
#include "providers/UpdateProviders.h"

#include <QPointer>

namespace tessivane {

// The answered version appears only when it is known and differs: asked "A" with no answer or "A"
// gives the short line, while the answer "B" gives the line naming both.
QString AboutController::shopifyApiLine() const {
    const L10n l10n = _registry.read(l10nProvider);
    const QString asked = QLatin1String(kShopifyApiVersion);
    const QString answered = answeredShopifyApiVersion();
    if (answered.isEmpty() || answered == asked) {
        return l10n.t(QStringLiteral("about.shopify_api"), {{QStringLiteral("version"), asked}});
    }
    return l10n.t(QStringLiteral("about.shopify_api_answered"),
                  {{QStringLiteral("version"), asked}, {QStringLiteral("answered"), answered}});
}

AboutController::AboutController(Registry& registry, QObject* parent)
    : QObject(parent)
    , _registry(registry) {}

void AboutController::_setChecking(bool checking) {
    if (_checking != checking) {
        _checking = checking;
        emit checkingChanged(checking);
    }
}

QCoro::Task<> AboutController::checkUpdate(Offer offer) {
    if (_checking) {
        co_return;
    }
    _setChecking(true);
    const QPointer<AboutController> self(this);
    const std::shared_ptr<UpdateService> service = _registry.read(updateServiceProvider);
    const L10n l10n = _registry.read(l10nProvider);
    service->clearSkippedVersion();
    try {
        auto checking = service->checkForUpdate(l10n.lang());
        const std::optional<AppUpdateInfo> info = co_await checking;
        // The controller can be destroyed while the request runs; leaving here keeps its signals
        // and its flag from being touched afterwards.
        if (!self) {
            co_return;
        }
        if (!info) {
            emit notice(l10n.t(QStringLiteral("update.check_fail")), false);
        } else if (info->updateAvailable) {
            auto offering = offer(*info);
            co_await offering;
        } else {
            emit notice(l10n.t(QStringLiteral("update.uptodate")), false);
        }
    } catch (...) {
        // The flag is released before the error goes on to the caller, or later checks would
        // return at once.
        if (self) {
            _setChecking(false);
        }
        throw;
    }
    if (self) {
        _setChecking(false);
    }
}

QCoro::Task<> AboutController::openWeb() {
    const std::shared_ptr<Launcher> launcher = _registry.read(launcherProvider);
    try {
        auto opening = launcher->perform(webOpenStep(AppConfig::vendorSiteUrl, platformName()));
        co_await opening;
    } catch (const std::exception&) {
        // The link is a convenience: nothing to report when the browser cannot be reached.
    }
}

} // namespace tessivane
