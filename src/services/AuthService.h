#pragma once

#include "services/AuthUser.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tessivane {

class LocalPrefs;
class Registry;
struct LocalUserRow;

// Local accounts: register, sign in, sign out and the current session. The session is the
// preference "tessivane_session_user_id"; accounts live in the catalogue's local_users table.
class AuthService {
public:
    explicit AuthService(Registry& registry);

    QCoro::Task<AuthUser> registerUser(QString email, QString password, QString name);
    QCoro::Task<AuthUser> login(QString email, QString password);
    QCoro::Task<void> logout();
    QCoro::Task<std::optional<AuthUser>> getCurrentUser();

    static QString normalizeEmail(const QString& email);

private:
    AuthUser _setSession(const LocalUserRow& row);
    static void _clearLegacyCloudSession(LocalPrefs& prefs);

    Registry& _registry;
};

} // namespace tessivane
