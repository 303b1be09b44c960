#include "core/HttpClient.h"

#include "core/AppError.h"
#include "core/HttpDate.h"
#include "core/HttpExchange.h"
#include "core/Json.h"
#include "core/LogCategories.h"
#include "core/WallDelay.h"

#include <QDateTime>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace tessivane {

namespace {

// More hops than this and the last redirect is answered as it is.
constexpr int kMaxRedirects = 10;
// The wait before trying again after a 429 that names none.
constexpr std::chrono::milliseconds kDefaultRetryWait{1000};

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    const auto port = [](const QUrl& url) {
        return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    };
    return a.scheme() == b.scheme() && a.host() == b.host() && port(a) == port(b);
}

// The request's path joined to the base's path (a base such as https://host/cloud/ keeps
// "/cloud"), with the query parameters; an absolute address stands as it is.
QUrl joinUrl(const QUrl& base, const HttpRequest& request) {
    const QUrl target(request.path);
    QUrl url;
    if (!target.scheme().isEmpty() || !target.host().isEmpty()) {
        url = base.resolved(target);
    } else {
        url = base;
        QString head = base.path(QUrl::FullyEncoded);
        while (head.endsWith(QLatin1Char('/'))) {
            head.chop(1);
        }
        QString tail = target.path(QUrl::FullyEncoded);
        while (tail.startsWith(QLatin1Char('/'))) {
            tail.remove(0, 1);
        }
        url.setPath(head + QLatin1Char('/') + tail, QUrl::TolerantMode);
        url.setQuery(target.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    }
    if (!request.query.isEmpty()) {
        // Every name and value percent-encoded whole: a "+" or "&" in a value stays itself.
        QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
        for (const auto& [name, value] : request.query) {
            if (!query.isEmpty()) {
                query += '&';
            }
            query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        }
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    }
    return url;
}

bool isLoopback(const QUrl& url) {
    const QString host = url.host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           QHostAddress(host).isLoopback();
}

// Everything of the request that must not be read in an error: the named secrets, the values
// of credential headers (and the token after "Bearer "), the values of credential query items.
// Empty values count: whether a request carries credentials does not depend on their length.
QStringList secretsOf(const HttpRequest& request, const QUrl& url,
                      const HttpClient::Options& options) {
    QStringList secrets = request.secrets;
    for (const auto* headers : {&options.headers, &request.headers}) {
        for (auto it = headers->cbegin(); it != headers->cend(); ++it) {
            if (isCredential(it.key(), options.credentialHeaders)) {
                const QString value = QString::fromUtf8(it.value());
                secrets << value << value.section(QLatin1Char(' '), 1);
            }
        }
    }
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (options.credentialQueryItems.contains(name, Qt::CaseInsensitive)) {
            secrets << value;
        }
    }
    secrets.removeIf([](const QString& secret) { return secret.trimmed().isEmpty(); });
    return secrets;
}

// The wait a 429 or 503 answer asks for in its Retry-After header (seconds, possibly with a
// fraction as Shopify writes them, or an HTTP date); none when it names none.
std::optional<std::chrono::milliseconds> retryAfter(const HttpResponse& response) {
    const QByteArray value = response.header("Retry-After").trimmed();
    if (value.isEmpty()) {
        return std::nullopt;
    }
    bool number = false;
    const double seconds = value.toDouble(&number);
    if (number && std::isfinite(seconds)) {
        return std::chrono::milliseconds(std::llround(std::clamp(seconds, 0.0, 86400.0) * 1000));
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const std::optional<QDateTime> when = parseHttpDate(value, now);
    if (!when) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(std::max<qint64>(0, now.msecsTo(*when)));
}

// The wait before asking again after a rate limit (429, or 503 with a Retry-After no longer
// than the client takes), or none when the answer stands.
std::optional<std::chrono::milliseconds> rateLimitPause(const HttpResponse& response, int retries,
                                                        const HttpClient::Options& options) {
    if ((response.status != 429 && response.status != 503) || retries >= options.rateLimitRetries) {
        return std::nullopt;
    }
    if (const auto wait = retryAfter(response)) {
        return *wait <= options.longestRetryWait ? wait : std::nullopt;
    }
    return response.status == 429 ? std::optional(kDefaultRetryWait) : std::nullopt;
}

HttpError redacted(const HttpError& error, const QStringList& secrets) {
    if (secrets.isEmpty()) {
        return error;
    }
    return HttpError(error.kind(), error.status(),
                     redactSecrets(QString::fromUtf8(error.body()), secrets).toUtf8(),
                     redactSecrets(error.message(), secrets))
        .withRetryAfter(error.retryAfter());
}

} // namespace

void HttpCancelToken::cancel() {
    if (!_cancelled) {
        _cancelled = true;
        emit cancelled();
    }
}

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

nlohmann::ordered_json HttpResponse::json() const {
    return parseJson(body);
}

HttpClient::HttpClient(Options options)
    : _options(std::move(options))
    , _manager(std::make_unique<QNetworkAccessManager>()) {}

HttpClient::~HttpClient() = default;

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
    return run(std::move(request), nullptr, {}, {});
}

QCoro::Task<HttpResponse> HttpClient::download(HttpRequest request, QIODevice* sink,
                                               HttpProgress progress, HttpHeadCheck check) {
    return run(std::move(request), sink, std::move(progress), std::move(check));
}

QCoro::Task<HttpResponse> HttpClient::run(HttpRequest request, QIODevice* sink,
                                          HttpProgress progress, HttpHeadCheck check) {
    if (_options.interceptor) {
        _options.interceptor(request);
    }
    const QUrl origin = joinUrl(_options.baseUrl, request);
    QStringList secrets = secretsOf(request, origin, _options);
    if (!secrets.isEmpty() && origin.scheme() != QLatin1String("https") && !isLoopback(origin)) {
        throw AppError(QStringLiteral("insecure_connection"));
    }
    secrets += _options.secrets;
    QUrl url = origin;
    bool withCredentials = true;
    int retries = 0;
    int redirects = 0;
    for (;;) {
        HttpExchange exchange(*_manager, _options, request, url, withCredentials, sink, progress,
                              check);
        auto exchanging = exchange.run();
        HttpResponse response;
        try {
            response = co_await exchanging;
        } catch (const HttpError& error) {
            throw redacted(error, secrets);
        }
        if (const auto pause = rateLimitPause(response, retries, _options)) {
            ++retries;
            qCDebug(lcHttp) << request.method << withoutSecrets(url) << response.status
                            << "again in" << pause->count() << "ms";
            auto waiting = wallDelay(*pause);
            co_await waiting;
            continue;
        }
        const QByteArray location = response.header("Location");
        if (!isRedirect(response.status) || location.isEmpty() || redirects == kMaxRedirects) {
            qCDebug(lcHttp) << request.method << withoutSecrets(url) << response.status;
            if (response.status < 200 || response.status > 299) {
                // A wait the answer asks for goes with it, for a caller that tries later.
                throw redacted(HttpError(HttpError::Kind::badResponse, response.status,
                                         response.body,
                                         QStringLiteral("HTTP %1").arg(response.status))
                                   .withRetryAfter(retryAfter(response)),
                               secrets);
            }
            co_return response;
        }
        const QUrl next = url.resolved(QUrl::fromEncoded(location));
        if (url.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https")) {
            throw HttpError(HttpError::Kind::other, std::nullopt, {},
                            QStringLiteral("insecure redirect to ") + withoutSecrets(next));
        }
        qCDebug(lcHttp) << request.method << withoutSecrets(url) << response.status << "to"
                        << withoutSecrets(next);
        // Credentials never follow a redirect that leaves the first scheme, host and port.
        withCredentials = withCredentials && sameOrigin(origin, next);
        const int status = response.status;
        const bool reads = request.method == "GET" || request.method == "HEAD";
        if (!reads && status != 307 && status != 308) {
            // Replayed as a GET, a create or an update would "succeed" without doing anything:
            // the caller has to send it to the new address itself.
            throw AppError(QStringLiteral("address_moved:") + withoutSecrets(next));
        }
        ++redirects;
        url = next;
    }
}

} // namespace tessivane
