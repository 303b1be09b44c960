/*
 * Shows and changes which catalogue this computer works on, keeping the shown address, the server
 * flag and the media folder as its own copy of the choice. Reading fills that copy; choosing
 * stores the choice first, then updates the copy and emits changed before the notice. The two
 * coroutines may resume after the controller is gone, so once they have awaited they touch its
 * members only behind a QPointer check. Their failures end as a red notice.
 */
#include "controllers/settings/CatalogueController.h"

#include "core/AppError.h"
#include "core/FormatApiError.h"
#include "data/CatalogueChoice.h"
#include "providers/DatabaseProviders.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"

#include <QPointer>

namespace tessivane {

CatalogueController::CatalogueController(Registry& registry, QObject* parent)
    : QObject(parent)
    , _registry(registry) {}

QCoro::Task<> CatalogueController::reload() {
    const QPointer<CatalogueController> self(this);
    const L10n l10n = _registry.read(l10nProvider);
    try {
        auto choosing = chosenCatalogueHere();
        const ChosenCatalogue chosen = co_await choosing;
        if (self) {
            _inUse = chosen.shown;
            _onServer = AppDatabase::isCatalogueServer(chosen.address);
            _mediaFolder = chosen.mediaFolder;
            emit changed();
        }
    } catch (const std::exception& error) {
        if (self) {
            emit notice(formatApiError(error, l10n), true);
        }
    }
}

QCoro::Task<bool> CatalogueController::useServer(ServerForm form) {
    const QPointer<CatalogueController> self(this);
    const L10n l10n = _registry.read(l10nProvider);
    try {
        // Checked in this order, so the first blank field is the one named; a field of spaces
        // counts as blank. The password is not checked.
        for (const auto& [typed, label] : {std::pair{form.host.trimmed(), "catalogue.host"},
                                           std::pair{form.database.trimmed(), "catalogue.database"},
                                           std::pair{form.user.trimmed(), "catalogue.user"}}) {
            if (typed.isEmpty()) {
                throw AppError(QStringLiteral("server_field_missing:") +
                               l10n.t(QLatin1String(label)));
            }
        }
        bool numeric = false;
        // A blank port means 5432 and " 5433 " reads as 5433; "abc" leaves numeric false, and "0"
        // or "70000" fall outside 1 to 65535, so all three are refused.
        const int port = form.port.trimmed().isEmpty() ? 5432 : form.port.trimmed().toInt(&numeric);
        if ((!form.port.trimmed().isEmpty() && !numeric) || port <= 0 || port > 65535) {
            throw AppError(QStringLiteral("server_port_invalid"));
        }
        // The password alone is passed untrimmed, since spaces can belong to it.
        const CatalogueServer server{.host = form.host.trimmed(),
                                     .port = port,
                                     .database = form.database.trimmed(),
                                     .user = form.user.trimmed(),
                                     .password = form.password,
                                     .caFile = form.caFile.trimmed()};
        // A throw here skips the update below, so the screen keeps showing the former choice.
        auto choosing = chooseServerHere(server, form.mediaFolder.trimmed());
        co_await choosing;
        if (self) {
            _inUse = server.shown();
            _onServer = true;
            _mediaFolder = form.mediaFolder.trimmed();
            emit changed();
            emit notice(l10n.t(QStringLiteral("catalogue.chosen")), false);
        }
        // Reached even when the controller is gone, because the server has been chosen by then.
        co_return true;
    } catch (const std::exception& error) {
        if (self) {
            emit notice(formatApiError(error, l10n), true);
        }
    }
    co_return false;
}

// Nothing is awaited here, so no lifetime check is needed.
void CatalogueController::useThisComputer() {
    chooseThisComputerHere();
    _inUse = defaultDatabasePath();
    _onServer = false;
    _mediaFolder.clear();
    emit changed();
    emit notice(_registry.read(l10nProvider).t(QStringLiteral("catalogue.chosen")), false);
}

} // namespace tessivane
