/*
 * Checks the typed fields, then signs in or registers through the auth service held by the
 * registry, and reports progress through one `changed` signal. A submission suspends while the
 * service works, and the controller may be destroyed meanwhile, so what follows the wait relies on
 * locals and a guarded pointer. Success shows in the registry rather than here: the signed-in user
 * is invalidated and read anew.
 */
#include "controllers/auth/LoginController.h"

#include "core/FormatApiError.h"
#include "providers/AuthProviders.h"
#include "providers/BackgroundWork.h"
#include "providers/DatabaseProviders.h"
#include "providers/DeviceProviders.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/StartTask.h"

#include <QPointer>

namespace tessivane {

LoginController::LoginController(Registry& registry, QObject* parent)
    : QObject(parent)
    , _registry(registry) {}

void LoginController::toggleMode() {
    _registerMode = !_registerMode;
    emit changed();
}

void LoginController::_fail(const QString& message) {
    _error = message;
    emit changed();
}

QCoro::Task<> LoginController::submit(QString email, QString password, QString name) {
    // A second submit during a running one is dropped silently, keeping one request in flight per
    // controller.
    if (_busy) {
        co_return;
    }
    const L10n l10n = _registry.read(l10nProvider);
    const QString trimmedEmail = email.trimmed();
    if (trimmedEmail.isEmpty() || password.isEmpty()) {
        _fail(l10n.t(QStringLiteral("auth.email_password_required")));
        co_return;
    }
    // Checked only when registering; a short password at sign-in still goes to the service.
    if (_registerMode && password.size() < AuthService::minPasswordLength) {
        _fail(l10n.t(QStringLiteral("auth.password_min")));
        co_return;
    }
    _busy = true;
    _error.clear();
    emit changed();

    // Taken before the first wait, because `_registry` is a member and can't be reached once the
    // controller is gone.
    QPointer<LoginController> self(this);
    Registry& registry = _registry;
    const auto auth = registry.read(authServiceProvider);
    try {
        if (_registerMode) {
            auto registering = auth->registerUser(trimmedEmail, password, name.trimmed());
            co_await registering;
        } else {
            auto signingIn = auth->login(trimmedEmail, password);
            co_await signingIn;
        }
        // Runs even if the controller is gone, since the sign-in itself has succeeded.
        registry.invalidate(authUserProvider);
        // The announcement outlives the sign-in page; it belongs to the registry.
        startTask(&registry, registry,
                  registry.read(deviceServiceProvider)->registerAnonymousBestEffort());
    } catch (const AppError& error) {
        if (self) {
            _error = formatApiError(error, l10n);
            // A code such as "database_server:x" sets the flag; any other AppError code clears it.
            _serverFailed = error.code().startsWith(QLatin1String("database_server:"));
        }
    } catch (...) {
        if (self) {
            _error = formatApiError(std::current_exception(), l10n);
        }
    }
    if (self) {
        _busy = false;
        emit changed();
    }
}

void LoginController::useThisComputer() {
    // The choice must come before the invalidation, or the reopened database could still follow
    // the old one.
    chooseThisComputerHere();
    // The catalogue is opened again, now the file's, and the queue and the watcher run on it.
    _registry.invalidate(databaseProvider);
    startBackgroundWork(_registry);
    _serverFailed = false;
    _error.clear();
    emit changed();
}

} // namespace tessivane
