/*
 * Holds one seller's sign-in and gives out the client and headers that requests to the site are
 * built from. The constructor fixes the site root and the client; the token may come later, when
 * ensureToken() finds none and stores what login() returns. authHeaders() only reads that token,
 * so a caller awaits ensureToken() first. testConnection() turns failures into false, whereas the
 * other requests let errors through.
 */
#include "connectors/MarvuSession.h"

#include "connectors/MarvuAnswers.h"
#include "connectors/StoreErrors.h"
#include "core/AppConfig.h"
#include "core/AppError.h"
#include "core/Json.h"
#include "core/LogCategories.h"

#include <chrono>

namespace tessivane {

namespace {

const QString kSignIn = QStringLiteral("/wp-json/api/flutter_user/generate_auth_cookie/");
const QString kCurrentUser = QStringLiteral("/wp-json/api/flutter_user/get_currentuserinfo");

const std::pair<QString, QString> kInsecure{QStringLiteral("insecure"), QStringLiteral("cool")};

HttpClient::Options siteOptions(const QString& siteRoot, const QStringList& secrets) {
    HttpClient::Options options;
    options.secrets = secrets;
    options.baseUrl = QUrl(siteRoot);
    options.connectTimeout = std::chrono::seconds(30);
    options.receiveTimeout = std::chrono::seconds(120);
    options.credentialHeaders << "User-Cookie";
    return options;
}

} // namespace

MarvuSession::MarvuSession(const QString& baseUrl, QString username, QString password,
                           std::optional<QString> token)
    : _username(std::move(username))
    , _password(std::move(password))
    , _token(std::move(token)) {
    _siteRoot = baseUrl.isEmpty() ? AppConfig::marketplaceDefaultSite : baseUrl;
    // The request paths begin with a slash, so the root must not end with one; a root ending in
    // two slashes loses both.
    while (_siteRoot.endsWith(QLatin1Char('/'))) {
        _siteRoot.chop(1);
    }
    // Built last, because secrets() reads the password and the token set by the initialisers
    // above.
    _client = std::make_shared<HttpClient>(siteOptions(_siteRoot, secrets()));
}

std::shared_ptr<MarvuSession> MarvuSession::fromStore(const StoreConnection& connection) {
    const Json credentials = parseJson(connection.credentialsJson.toUtf8());
    // Valid JSON of another kind, such as an array, fails here too. A missing username or password
    // is let through as empty text.
    if (!credentials.is_object()) {
        throw AppError(QStringLiteral("credentials_not_json"));
    }
    return std::make_shared<MarvuSession>(
        connection.baseUrl, jsonMemberText(credentials, "username").value_or(QString()),
        jsonMemberText(credentials, "password").value_or(QString()),
        jsonMemberText(credentials, "token"));
}

QStringList MarvuSession::secrets() const {
    return {_password, _token.value_or(QString())};
}

QMap<QByteArray, QByteArray> MarvuSession::authHeaders() const {
    QMap<QByteArray, QByteArray> headers{{"Content-Type", "application/json"}};
    if (_token && !_token->isEmpty()) {
        headers.insert("User-Cookie", _token->toUtf8());
    }
    return headers;
}

QCoro::Task<QString> MarvuSession::login(QString username, QString password) {
    const std::shared_ptr<HttpClient> client = _client;
    // The password goes along as a secret of this request because it is the argument, which may
    // differ from the one the session holds.
    auto signingIn = client->send({.method = "POST",
                                   .path = kSignIn,
                                   .query = {kInsecure},
                                   .body = Json{{"username", username}, {"password", password}},
                                   .secrets = {password}});
    const HttpResponse response = co_await signingIn;
    co_return marvu_answers::tokenFromSignIn(response.json(), password);
}

QCoro::Task<QString> MarvuSession::ensureToken() {
    // A token already held is returned without a request; whether the site still accepts it shows
    // only in a later call.
    if (_token && !_token->isEmpty()) {
        // A copy: co_return moves from a non-const lvalue.
        co_return static_cast<const QString&>(*_token);
    }
    auto signingIn = login(_username, _password);
    const QString token = co_await signingIn;
    // Stored only once login() has succeeded, so after a failed sign-in the next call tries again.
    _token = token;
    co_return token;
}

QCoro::Task<bool> MarvuSession::testConnection() {
    try {
        auto signingIn = ensureToken();
        const QString token = co_await signingIn;
        const std::shared_ptr<HttpClient> client = _client;
        auto asking = client->send(
            {.path = kCurrentUser, .query = {kInsecure, {QStringLiteral("token"), token}}});
        const HttpResponse response = co_await asking;
        const Json answer = response.json();
        // The status code alone does not settle it: the body can report an error of its own.
        if (answer.is_object() && (jsonMemberText(answer, "status") == QStringLiteral("error") ||
                                   answer.contains("code"))) {
            co_return false;
        }
        co_return response.status == 200;
    } catch (...) {
        qCDebug(lcPublish) << "marketplace connection test failed:"
                           << storeErrorText(std::current_exception());
    }
    co_return false;
}

QCoro::Task<Json> MarvuSession::getArray(QString path) {
    const std::shared_ptr<HttpClient> client = _client;
    // Sent without authHeaders(), so reading a list needs no sign-in.
    auto fetching = client->send({.path = path});
    const HttpResponse response = co_await fetching;
    const Json answer = response.json();
    co_return answer.is_array() ? answer : Json::array();
}

} // namespace tessivane
