/*
 * Holds the list of connected stores and the platform being set up, and takes a filled-in form
 * through to a stored connection. testAndSave lets connectionFrom check the form and build the
 * record, tries the record against the platform, inserts it and reports the outcome by signals.
 * After a save or a deletion the store provider is invalidated and the list loaded again. Since
 * testAndSave suspends several times, it copies the members it needs first and returns to the
 * controller only if that still exists.
 */
#include "features/stores/StoreSetupController.h"

#include "connectors/MarvuConnector.h"
#include "connectors/ShopifyConnector.h"
#include "connectors/WooCommerceConnector.h"
#include "core/AppConfig.h"
#include "core/AppError.h"
#include "core/FormatApiError.h"
#include "core/Json.h"
#include "providers/DatabaseProviders.h"
#include "providers/Registry.h"
#include "providers/SettingsProviders.h"

#include <QDateTime>
#include <QPointer>
#include <QUuid>

namespace tessivane {

StoreSetupController::StoreSetupController(Registry& registry, ConnectorFactory connectors,
                                           QObject* parent)
    : QObject(parent)
    , _registry(registry)
    , _connectors(std::move(connectors)) {
    // Picks up changes to the stores from elsewhere too. While the provider has no value the
    // previous list stays.
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        const auto state = _registry.state(storesProvider);
        if (key == storesProvider.key && state.hasValue()) {
            _stores = *state.value;
            emit storesChanged();
        }
    });
}

QCoro::Task<> StoreSetupController::reloadStores() {
    QPointer<StoreSetupController> self(this);
    auto loading = _registry.future(storesProvider);
    const QList<StoreConnection> stores = co_await loading;
    // The controller may be gone when the list arrives; the result is then dropped.
    if (self) {
        _stores = stores;
        emit storesChanged();
    }
}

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
    auto deleting = db->deleteStore(id);
    co_await deleting;
    // Comes after the deletion has finished, or the reload could still read the deleted row.
    registry.invalidate(storesProvider);
    auto reloading = reloadStores();
    co_await reloading;
}

// Builds the record without storing it and throws AppError when a required value is missing or
// refused. On marvu it already goes to the network, because the token from the sign-in is part of
// the credentials.
QCoro::Task<StoreConnection> StoreSetupController::connectionFrom(StorePlatform platform,
                                                                  StoreForm form) {
    QString baseUrl = form.baseUrl.trimmed();
    // Only marvu has a default site; on the other platforms an empty address stays empty.
    if (platform == StorePlatform::marvu && baseUrl.isEmpty()) {
        baseUrl = AppConfig::marketplaceDefaultSite;
    }
    const QString key = form.key.trimmed();
    const QString secret = form.secret.trimmed();
    Json credentials;
    switch (platform) {
    case StorePlatform::marvu: {
        if (key.isEmpty() || secret.isEmpty()) {
            throw AppError(QStringLiteral("err_marvu_creds"));
        }
        // There is no token yet, hence the nullopt; the sign-in below fetches it.
        MarvuConnector marketplace(baseUrl, key, secret, std::nullopt);
        auto signingIn = marketplace.login(key, secret);
        const QString token = co_await signingIn;
        credentials = Json{{"username", key}, {"password", secret}, {"token", token}};
        break;
    }
    case StorePlatform::woocommerce:
        credentials = Json{{"consumer_key", key}, {"consumer_secret", secret}};
        // These two values count only as a pair: if either is blank, neither is written.
        if (!form.wpUser.trimmed().isEmpty() && !form.wpAppPassword.trimmed().isEmpty()) {
            credentials["wp_user"] = form.wpUser.trimmed();
            credentials["wp_app_password"] = form.wpAppPassword.trimmed();
        }
        break;
    case StorePlatform::shopify:
        // The token goes only to a shop named by a host name.
        if (!ShopifyConnector::shopBase(baseUrl)) {
            throw AppError(QStringLiteral("invalid_shop_domain"));
        }
        // The form's secret holds the token; its key is not used for this platform.
        credentials = Json{{"access_token", secret}};
        break;
    }
    const QString label = form.displayName.trimmed();
    // Each call makes a new id, so saving the same form again does not reuse the earlier record's
    // id.
    co_return StoreConnection{.id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                              .platform = platform,
                              .label = label.isEmpty() ? displayNameOf(platform) : label,
                              .baseUrl = baseUrl,
                              .credentialsJson = QString::fromStdString(credentials.dump()),
                              .createdAt = QDateTime::currentMSecsSinceEpoch()};
}

QCoro::Task<bool> StoreSetupController::testAndSave(StoreForm form) {
    // One test at a time: a second call during a running one returns false without a notice.
    if (_testing) {
        co_return false;
    }
    // Copies made before the first await let the save finish without the controller. The copied
    // platform also keeps a switch made during the test from changing what is saved.
    QPointer<StoreSetupController> self(this);
    Registry& registry = _registry;
    const ConnectorFactory connectors = _connectors;
    const StorePlatform platform = _platform;
    const L10n l10n = registry.read(l10nProvider);
    _testing = true;
    emit testingChanged(true);
    bool stored = false;
    QString problem;
    QString savedText = l10n.t(QStringLiteral("store.saved"));
    try {
        auto describing = connectionFrom(platform, form);
        const StoreConnection connection = co_await describing;
        const std::unique_ptr<StoreConnector> connector = connectors(connection);
        auto testing = connector->testConnection();
        // A plain false becomes an error here, so it takes the same way out as a thrown failure.
        if (!co_await testing) {
            throw AppError(QStringLiteral("err_test_failed"));
        }
        if (platform == StorePlatform::woocommerce) {
            // Whether pictures will reach the site is part of the answer.
            const auto woo = WooCommerceConnector::fromStore(connection);
            auto probing = woo->testMediaUploads();
            const bool mediaReady = co_await probing;
            // A false answer changes only the wording, and the store is still saved: a blank app
            // password reads as missing, a filled one as refused.
            savedText = l10n.t(mediaReady ? QStringLiteral("store.saved_media_ready")
                               : form.wpAppPassword.trimmed().isEmpty()
                                   ? QStringLiteral("store.saved_media_missing")
                                   : QStringLiteral("store.saved_media_refused"));
        }
        auto opening = registry.future(databaseProvider);
        AppDatabase* db = co_await opening;
        auto inserting = db->insertStore(connection);
        co_await inserting;
        registry.invalidate(storesProvider);
        // Set last, so a failure in an earlier step leaves it false.
        stored = true;
    } catch (const AppError& error) {
        // These three codes are shown with their own text; others are placed inside the general
        // error sentence.
        problem = error.code() == QLatin1String("err_marvu_creds") ||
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
    // Without the controller there is nothing to signal from, but the caller still learns whether
    // the store was written.
    if (!self) {
        co_return stored;
    }
    // Cleared before the notices go out, so a handler of them can start another test.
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
