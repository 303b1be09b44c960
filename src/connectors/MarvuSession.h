#pragma once

#include "core/HttpClient.h"
#include "core/Json.h"
#include "data/StoreConnection.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tessivane {

// A seller's session on the MARVU marketplace (a WordPress site): the site, the credentials
// and the token its user plug-in gives at sign-in (the Base64 form of the sign-in cookie,
// sent as "User-Cookie"), and the client every request to the site goes through.
class MarvuSession {
public:
    MarvuSession(const QString& baseUrl, QString username, QString password,
                 std::optional<QString> token);
    // From a stored connection: credentials {"username", "password", "token"}; an empty base
    // URL is the marketplace's default site. Fails with "credentials_not_json".
    static std::shared_ptr<MarvuSession> fromStore(const StoreConnection& connection);

    const QString& siteRoot() const { return _siteRoot; }
    const std::optional<QString>& token() const { return _token; }
    const std::shared_ptr<HttpClient>& client() const { return _client; }
    // The password and the token: never shown in a text built from an answer.
    QStringList secrets() const;

    // Signs in and returns the token; fails with a code ("login_failed", "not_vendor", …) or
    // the HTTP client's error.
    QCoro::Task<QString> login(QString username, QString password);
    // The token, signing in first when there is none; kept for this session's life.
    QCoro::Task<QString> ensureToken();
    // Whether the credentials reach the marketplace (its current-user call answers).
    QCoro::Task<bool> testConnection();
    // The JSON headers with the token when there is one.
    QMap<QByteArray, QByteArray> authHeaders() const;
    // A GET of the site whose answer should be a JSON array; anything else is an empty one.
    QCoro::Task<Json> getArray(QString path);

private:
    QString _siteRoot;
    QString _username;
    QString _password;
    std::optional<QString> _token;
    std::shared_ptr<HttpClient> _client;
};

} // namespace tessivane
