#include "connectors/ShopifyAccess.h"

#include "core/AppError.h"
#include "core/HttpClient.h"
#include "core/Json.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QUrlQuery>

namespace tessivane {

namespace {

// The longest token and lifetime taken from an answer; anything larger is not a token.
constexpr qsizetype kLongestToken = 1024;
constexpr qint64 kLongestLifetimeSeconds = 366LL * 24 * 3600;
// The longest refusal repeated to the operator.
constexpr qsizetype kLongestRefusal = 200;

QString refusalOf(const QByteArray& body) {
    const Json answer = parseJson(body);
    for (const char* member : {"error_description", "error", "errors"}) {
        if (const std::optional<QString> text = jsonMemberText(answer, member);
            text && !text->trimmed().isEmpty()) {
            return text->trimmed().left(kLongestRefusal);
        }
    }
    return {};
}

} // namespace

ShopifyTokens& ShopifyTokens::shared() {
    static ShopifyTokens tokens;
    return tokens;
}

QString ShopifyTokens::keyOf(const QString& shopBase, const ShopifyCredentials& credentials) {
    // The secret takes part as a digest: a new secret is a new app login.
    return shopBase + QLatin1Char('\n') + credentials.clientId + QLatin1Char('\n') +
           QString::fromLatin1(QCryptographicHash::hash(credentials.clientSecret.toUtf8(),
                                                        QCryptographicHash::Sha256)
                                   .toHex());
}

QCoro::Task<QString> ShopifyTokens::token(QString shopBase, ShopifyCredentials credentials) {
    if (!credentials.appCredentials()) {
        co_return credentials.accessToken;
    }
    const QString key = keyOf(shopBase, credentials);
    Held& held = _held[key];
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 margin = std::chrono::milliseconds(renewalMargin).count();
    const bool fresh = !held.issued.token.isEmpty() &&
                       (held.issued.expiresAt == 0 || held.issued.expiresAt - margin > now);
    if (fresh) {
        // A copy: QCoro moves from a non-const lvalue in co_return, which would empty the cache.
        co_return QString(held.issued.token);
    }
    if (!held.pending || held.pending->state() != SharedResult<Issued>::State::loading) {
        held.pending = std::make_shared<SharedResult<Issued>>();
        ++_exchanges;
        held.pending->start([shopBase, credentials] { return exchange(shopBase, credentials); });
    }
    // Held while this reader waits: the entry may be replaced meanwhile.
    const std::shared_ptr<SharedResult<Issued>> pending = held.pending;
    auto waiting = pending->wait();
    const Issued issued = co_await waiting;
    if (Held& latest = _held[key]; latest.pending == pending) {
        latest.issued = issued;
    }
    co_return issued.token;
}

void ShopifyTokens::refused(const QString& shopBase, const ShopifyCredentials& credentials,
                            const QString& token) {
    const auto held = _held.find(keyOf(shopBase, credentials));
    if (held != _held.end() && held->issued.token == token) {
        held->issued = {};
    }
}

QCoro::Task<ShopifyTokens::Issued> ShopifyTokens::exchange(QString shopBase,
                                                           ShopifyCredentials credentials) {
    HttpClient::Options options;
    options.connectTimeout = std::chrono::seconds(30);
    options.receiveTimeout = std::chrono::seconds(60);
    options.maxResponseBytes = 64 * 1024;
    options.secrets = {credentials.clientSecret};
    const auto client = std::make_shared<HttpClient>(options);
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("client_credentials"));
    form.addQueryItem(QStringLiteral("client_id"), credentials.clientId);
    form.addQueryItem(QStringLiteral("client_secret"), credentials.clientSecret);
    HttpResponse response;
    std::optional<QString> refusal;
    try {
        auto asking = client->send({.method = "POST",
                                    .path = shopBase + QStringLiteral("/admin/oauth/access_token"),
                                    .headers = {{"Accept", "application/json"}},
                                    .body = form.toString(QUrl::FullyEncoded).toUtf8(),
                                    .contentType = "application/x-www-form-urlencoded",
                                    .secrets = {credentials.clientSecret}});
        response = co_await asking;
    } catch (const HttpError& error) {
        // The shop answered, and said no: an unknown client, a wrong secret, an app not
        // installed, a shop that does not exist.
        if (!error.status() || *error.status() >= 500) {
            throw;
        }
        refusal = refusalOf(error.body());
        if (refusal->isEmpty()) {
            refusal = QStringLiteral("HTTP %1").arg(*error.status());
        }
    }
    if (refusal) {
        throw AppError(QStringLiteral("shopify_app_refused:") + *refusal);
    }
    const Json answer = response.json();
    const std::optional<QString> token = jsonMemberText(answer, "access_token");
    if (!token || token->isEmpty() || token->size() > kLongestToken) {
        throw AppError(QStringLiteral("shopify_app_refused:no access token in the answer"));
    }
    Issued issued{.token = *token};
    if (answer.is_object() && answer.contains("expires_in")) {
        const Json& lifetime = answer["expires_in"];
        if (!lifetime.is_number_integer() || lifetime.get<qint64>() <= 0 ||
            lifetime.get<qint64>() > kLongestLifetimeSeconds) {
            throw AppError(QStringLiteral("shopify_app_refused:no lifetime in the answer"));
        }
        issued.expiresAt = QDateTime::currentMSecsSinceEpoch() + lifetime.get<qint64>() * 1000;
    }
    co_return issued;
}

} // namespace tessivane
