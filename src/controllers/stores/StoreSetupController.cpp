/*
 * Tests and saves store connections, deletes them, starts a sales sync, and keeps a list of stores
 * for the screen. That list is refreshed in two ways: by the registry's change signal and by an
 * explicit reload after a save or a delete. Testing a store runs in a strict order: describe the
 * connection, check it, insert it, then invalidate the cached stores. One flag keeps a second test
 * from starting while the first is running.
 */
#include "controllers/stores/StoreSetupController.h"

#include "core/AppError.h"
#include "core/FormatApiError.h"
#include "providers/DatabaseProviders.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/SalesProviders.h"

#include <QPointer>

namespace tessivane {

StoreSetupController::StoreSetupController(Registry& registry, QObject* parent)
    : QObject(parent)
    , _registry(registry) {
    // The signal comes with the key of what changed, and others are ignored. While the stores have
    // no value the former list stays, so the screen does not go blank.
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        const auto state = _registry.state(storesProvider);
        if (key == storesProvider.key && state.hasValue()) {
            _stores = *state.value;
            emit storesChanged();
        }
    });
}

// The running notice goes out before the first co_await, so the operator sees it at once. A
// finished sync emits nothing here; a failure becomes a red notice.
QCoro::Task<> StoreSetupController::syncSales() {
    const QPointer<StoreSetupController> self(this);
    Registry& registry = _registry;
    emit notice(registry.read(l10nProvider).t(QStringLiteral("sync.running")), false);
    try {
        auto syncing = syncSalesNow(registry);
        co_await syncing;
    } catch (const std::exception& error) {
        if (self) {
            emit notice(formatApiError(error, registry.read(l10nProvider)), true);
        }
    }
}

// Does not catch: a failed read reaches whoever awaits it, and the list stays as it was.
QCoro::Task<> StoreSetupController::reloadStores() {
    QPointer<StoreSetupController> self(this);
    // From the catalogue, not what the window last read: the command line may have added one.
    _registry.invalidate(storesProvider);
    auto loading = _registry.future(storesProvider);
    const QList<StoreConnection> stores = co_await loading;
    if (self) {
        _stores = stores;
        emit storesChanged();
    }
}

// Choosing the current platform again emits nothing.
void StoreSetupController::setPlatform(StorePlatform platform) {
    if (platform != _platform) {
        _platform = platform;
        emit platformChanged();
    }
}

QCoro::Task<> StoreSetupController::deleteStore(QString id) {
    Registry& registry = _registry;
    auto opening = registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    // The delete is awaited before the reload, so the list is read without the store.
    auto deleting = db->deleteStore(id);
    co_await deleting;
    auto reloading = reloadStores();
    co_await reloading;
}

QCoro::Task<bool> StoreSetupController::testAndSave(StoreForm form) {
    // A second call during a test returns false at once, without a notice.
    if (_testing) {
        co_return false;
    }
    QPointer<StoreSetupController> self(this);
    Registry& registry = _registry;
    // Copied now, because setPlatform can change the member while the test is suspended.
    const StorePlatform platform = _platform;
    const L10n l10n = registry.read(l10nProvider);
    _testing = true;
    emit testingChanged(true);
    bool stored = false;
    QString problem;
    QString savedText = l10n.t(QStringLiteral("store.saved"));
    try {
        auto describing = describeStore(platform, form);
        const StoreConnection connection = co_await describing;
        auto checking = checkStore(connection);
        const StoreCheck check = co_await checking;
        if (!check.reached) {
            // Thrown before the insert, so a store that was not reached is never saved.
            throw AppError(QStringLiteral("err_test_failed"));
        }
        // An unset mediaReady keeps the plain saved text. When it is false, a blank app password
        // gives the "missing" text and a filled one the "refused" text; the store is saved either
        // way.
        if (check.mediaReady) {
            // Whether pictures will reach the site is part of the answer.
            savedText = l10n.t(*check.mediaReady ? QStringLiteral("store.saved_media_ready")
                               : form.wpAppPassword.trimmed().isEmpty()
                                   ? QStringLiteral("store.saved_media_missing")
                                   : QStringLiteral("store.saved_media_refused"));
        }
        auto opening = registry.future(databaseProvider);
        AppDatabase* db = co_await opening;
        auto inserting = db->insertStore(connection);
        co_await inserting;
        registry.invalidate(storesProvider);
        // Set only after the insert, so a failure in any earlier step is reported as not stored.
        stored = true;
    } catch (const AppError& error) {
        // These codes are shown with their own message; others are wrapped in the generic one. The
        // shopify_app_refused code is matched by its prefix because detail follows the colon.
        problem = error.code() == QLatin1String("err_marvu_creds") ||
                          error.code() == QLatin1String("err_shopify_creds") ||
                          error.code().startsWith(QLatin1String("shopify_app_refused:")) ||
                          error.code() == QLatin1String("err_test_failed") ||
                          error.code() == QLatin1String("invalid_shop_domain")
                      ? formatApiError(error, l10n)
                      : l10n.t(QStringLiteral("store.err_generic"),
                               {{QStringLiteral("error"), formatApiError(error, l10n)}});
    } catch (...) {
        problem =
            l10n.t(QStringLiteral("store.err_generic"),
                   {{QStringLiteral("error"), formatApiError(std::current_exception(), l10n)}});
    }
    // With the controller gone only the result is returned; the members and signals below need it.
    if (!self) {
        co_return stored;
    }
    // Success and failure both arrive here, so the flag is cleared whichever way the test ended.
    _testing = false;
    emit testingChanged(false);
    if (stored) {
        emit notice(savedText, false);
        emit saved();
        auto reloading = reloadStores();
        co_await reloading;
    } else {
        emit notice(problem, true);
    }
    co_return stored;
}

} // namespace tessivane
