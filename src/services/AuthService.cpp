/*
 * Keeps local accounts and remembers who is signed in by storing the user's id in the preferences.
 * Registering and signing in both end in _setSession, which writes that id once the account row is
 * stored or its password verified. getCurrentUser turns the id back into a row, and logout removes
 * it. All of these paths also drop the preferences of the older cloud session.
 */
#include "services/AuthService.h"

#include "core/Background.h"
#include "core/LocalPrefs.h"
#include "core/PasswordHash.h"
#include "data/AppDatabase.h"
#include "services/AuthException.h"

#include <QDateTime>
#include <QUuid>

namespace tessivane {

namespace {

const QString kSessionKey = QStringLiteral("tessivane_session_user_id");
const QString kMissingFields = QStringLiteral("email and password (min 6) required");

// Password hashing takes tens of milliseconds by design; it runs off the window's thread.
QCoro::Task<QString> hashInBackground(QString password) {
    // The password is copied into the lambda, so the worker shares no string object with this
    // coroutine.
    auto hashing = runInBackground([password] { return PasswordHash::hash(password); });
    co_return co_await hashing;
}

QCoro::Task<bool> verifyInBackground(QString password, QString stored) {
    auto verifying =
        runInBackground([password, stored] { return PasswordHash::verify(password, stored); });
    co_return co_await verifying;
}

} // namespace

AuthService::AuthService(DatabaseSource database)
    : _database(std::move(database)) {}

QString AuthService::normalizeEmail(const QString& email) {
    return email.trimmed().toLower();
}

QCoro::Task<AuthUser> AuthService::registerUser(QString email, QString password, QString name) {
    const QString normalized = normalizeEmail(email);
    // The password is taken as typed: spaces count towards its length, and only the email is
    // normalized.
    if (normalized.isEmpty() || password.size() < minPasswordLength) {
        throw AuthException(kMissingFields);
    }
    auto opening = _database();
    AppDatabase* db = co_await opening;
    auto lookup = db->getLocalUserByEmail(normalized);
    // Looking the email up before hashing spares the slow hash when the address is taken.
    if (co_await lookup) {
        throw AuthException(QStringLiteral("email_already_registered"));
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    auto hashing = hashInBackground(password);
    const QString hash = co_await hashing;
    const QString trimmedName = name.trimmed();
    // A blank name falls back to the part of the normalized email before the first @, so it comes
    // out in lower case.
    const LocalUserRow row{
        .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
        .email = normalized,
        .passwordHash = hash,
        .name = trimmedName.isEmpty() ? normalized.section(QLatin1Char('@'), 0, 0) : trimmedName,
        .createdAt = now,
        .updatedAt = now,
    };
    auto inserting = db->insertLocalUser(row);
    co_await inserting;
    co_return _setSession(row);
}

QCoro::Task<AuthUser> AuthService::login(QString email, QString password) {
    const QString normalized = normalizeEmail(email);
    // Only an empty password is refused here; the minimum length applies to new accounts.
    if (normalized.isEmpty() || password.isEmpty()) {
        throw AuthException(kMissingFields);
    }
    auto opening = _database();
    AppDatabase* db = co_await opening;
    auto lookup = db->getLocalUserByEmail(normalized);
    const std::optional<LocalUserRow> row = co_await lookup;
    if (row) {
        auto verifying = verifyInBackground(password, row->passwordHash);
        if (co_await verifying) {
            // A new hash needs the plain password, which is at hand only now that it has been
            // verified. If storing the hash throws, the login fails before any session is written.
            if (PasswordHash::needsUpgrade(row->passwordHash)) {
                auto hashing = hashInBackground(password);
                const QString upgraded = co_await hashing;
                auto updating = db->updateLocalUserPasswordHash(
                    row->id, upgraded, QDateTime::currentMSecsSinceEpoch());
                co_await updating;
            }
            co_return _setSession(*row);
        }
    }
    // An unknown email and a wrong password both end here, so the caller gets the same code for
    // either.
    throw AuthException(QStringLiteral("invalid_credentials"));
}

QCoro::Task<void> AuthService::logout() {
    LocalPrefs& prefs = LocalPrefs::instance();
    prefs.remove(kSessionKey);
    _clearLegacyCloudSession(prefs);
    co_return;
}

QCoro::Task<std::optional<AuthUser>> AuthService::getCurrentUser() {
    LocalPrefs& prefs = LocalPrefs::instance();
    _clearLegacyCloudSession(prefs);
    const std::optional<QString> id = prefs.read(kSessionKey);
    if (!id || id->isEmpty()) {
        co_return std::nullopt;
    }
    auto opening = _database();
    AppDatabase* db = co_await opening;
    auto lookup = db->getLocalUserById(*id);
    const std::optional<LocalUserRow> row = co_await lookup;
    if (row) {
        co_return AuthUser::fromRow(*row);
    }
    // The account behind the id is gone; dropping the id lets the next call return without opening
    // the database.
    prefs.remove(kSessionKey);
    co_return std::nullopt;
}

AuthUser AuthService::_setSession(const LocalUserRow& row) {
    LocalPrefs& prefs = LocalPrefs::instance();
    _clearLegacyCloudSession(prefs);
    prefs.write(kSessionKey, row.id);
    return AuthUser::fromRow(row);
}

void AuthService::_clearLegacyCloudSession(LocalPrefs& prefs) {
    prefs.remove(QStringLiteral("tessivane_token"));
    prefs.remove(QStringLiteral("tessivane_user"));
}

} // namespace tessivane
