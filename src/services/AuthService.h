#pragma once

#include "services/AuthUser.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace tessivane {

class AppDatabase;
class LocalPrefs;
struct LocalUserRow;

// Local accounts: register, sign in, sign out and the current session. The session is the
// preference "tessivane_session_user_id"; accounts live in the catalogue's local_users table.
class AuthService {
public:
    // The shortest password a new account may have.
    static constexpr int minPasswordLength = 6;

    // Yields the opened catalogue whenever an operation needs it.
    using DatabaseSource = std::function<QCoro::Task<AppDatabase*>()>;

    explicit AuthService(DatabaseSource database);

    QCoro::Task<AuthUser> registerUser(QString email, QString password, QString name);
    QCoro::Task<AuthUser> login(QString email, QString password);
    QCoro::Task<void> logout();
    QCoro::Task<std::optional<AuthUser>> getCurrentUser();

    static QString normalizeEmail(const QString& email);

private:
    AuthUser _setSession(const LocalUserRow& row);
    static void _clearLegacyCloudSession(LocalPrefs& prefs);

    DatabaseSource _database;
};

} // namespace tessivane
