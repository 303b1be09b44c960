#include "core/HttpClient.h"

#include "core/AppError.h"
#include "core/LogCategories.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QFileDevice>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrlQuery>

namespace tessivane {

namespace {

enum class Abort { none, connectTimeout, receiveTimeout, cancelled, tooLarge, refused, restarted };

// More hops than this and the last redirect is answered as it is.
constexpr int kMaxRedirects = 10;

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    const auto port = [](const QUrl& url) {
        return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    };
    return a.scheme() == b.scheme() && a.host() == b.host() && port(a) == port(b);
}

// An address as diagnostics may show it: no user, no query (store keys travel there).
QString withoutSecrets(const QUrl& url) {
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery).toString();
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
        QUrlQuery query(url);
        for (const auto& [name, value] : request.query) {
            query.addQueryItem(name, value);
        }
        url.setQuery(query);
    }
    return url;
}

bool isCredential(const QByteArray& header, const QList<QByteArray>& credentialHeaders) {
    for (const QByteArray& name : credentialHeaders) {
        if (header.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool isLoopback(const QUrl& url) {
    const QString host = url.host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           QHostAddress(host).isLoopback();
}

// Everything of the request that must not be read in an error: the named secrets, the values
// of credential headers (and the token after "Bearer "), the values of credential query items.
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
    secrets.removeIf([](const QString& secret) { return secret.trimmed().size() < 4; });
    return secrets;
}

HttpError redacted(const HttpError& error, const QStringList& secrets) {
    if (secrets.isEmpty()) {
        return error;
    }
    return HttpError(error.kind(), error.status(),
                     redactSecrets(QString::fromUtf8(error.body()), secrets).toUtf8(),
                     redactSecrets(error.message(), secrets));
}

HttpError::Kind kindOf(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return HttpError::Kind::connectionError;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return HttpError::Kind::connectionTimeout;
    default:
        return HttpError::Kind::other;
    }
}

QHttpMultiPart* multipartOf(const QList<HttpFormPart>& parts) {
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const HttpFormPart& p : parts) {
        QHttpPart part;
        QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(p.name);
        if (!p.fileName.isEmpty()) {
            disposition += QStringLiteral("; filename=\"%1\"").arg(p.fileName);
            part.setHeader(QNetworkRequest::ContentTypeHeader,
                           p.mimeType.isEmpty() ? QByteArray("application/octet-stream")
                                                : p.mimeType);
        }
        part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
        part.setBody(p.data);
        multipart->append(part);
    }
    return multipart;
}

// One request and its response, redirects included, as QNetworkAccessManager answers it.
// Timeouts, cancellation and failures without a response raise HttpError.
QCoro::Task<HttpResponse> exchange(QNetworkAccessManager& manager,
                                   const HttpClient::Options& options, const HttpRequest& request,
                                   const QUrl& url, bool withCredentials, QIODevice* sink,
                                   const HttpProgress& progress, const HttpHeadCheck& check) {
    // A request cancelled before it starts never reaches the network.
    if (request.cancelToken && request.cancelToken->isCancelled()) {
        throw HttpError(HttpError::Kind::cancelled, std::nullopt, {},
                        QStringLiteral("request cancelled"));
    }
    QNetworkRequest netRequest(url);
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            QNetworkRequest::ManualRedirectPolicy);
    if (!options.extraCaCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(options.extraCaCertificates);
        netRequest.setSslConfiguration(tls);
    }
    const auto setHeaders = [&](const QMap<QByteArray, QByteArray>& headers) {
        for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
            if (withCredentials || !isCredential(it.key(), options.credentialHeaders)) {
                netRequest.setRawHeader(it.key(), it.value());
            }
        }
    };
    setHeaders(options.headers);

    QByteArray payload;
    QHttpMultiPart* multipart = nullptr;
    if (const auto* json = std::get_if<nlohmann::ordered_json>(&request.body)) {
        payload = QByteArray::fromStdString(json->dump());
        netRequest.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    } else if (const auto* raw = std::get_if<QByteArray>(&request.body)) {
        payload = *raw;
        if (!request.contentType.isEmpty()) {
            netRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
        }
    } else if (const auto* parts = std::get_if<QList<HttpFormPart>>(&request.body)) {
        multipart = multipartOf(*parts);
    }
    setHeaders(request.headers);

    QNetworkReply* raw = nullptr;
    if (request.method == "HEAD") {
        raw = manager.head(netRequest);
    } else if (multipart != nullptr) {
        raw = manager.sendCustomRequest(netRequest, request.method, multipart);
        multipart->setParent(raw);
    } else if (request.method == "GET" && payload.isEmpty()) {
        raw = manager.get(netRequest);
    } else {
        raw = manager.sendCustomRequest(netRequest, request.method, payload);
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        raw, [](QNetworkReply* r) { r->deleteLater(); });
    const auto statusOf = [&reply] {
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    };
    // The body of a redirect is not the answer: it never reaches the sink or the progress.
    const auto redirecting = [&reply, &statusOf] {
        return isRedirect(statusOf()) && reply->hasRawHeader("Location");
    };

    Abort abort = Abort::none;
    std::exception_ptr refusal;
    const auto stop = [&reply, &abort](Abort why) {
        if (abort == Abort::none) {
            abort = why;
            reply->abort();
        }
    };
    // Only a successful final answer streams into the sink; the check sees it first.
    bool headSeen = false;
    bool streaming = false;
    // What an answer with a length may bring, and where the sink stood before it.
    std::optional<qint64> expected;
    qint64 streamed = 0;
    qint64 sinkStart = 0;
    const auto takeHead = [&] {
        const int status = statusOf();
        if (headSeen || sink == nullptr || status == 0 || redirecting()) {
            return;
        }
        headSeen = true;
        if (status < 200 || status > 299) {
            return;
        }
        HttpResponse head;
        head.status = status;
        head.url = reply->url();
        head.headers = reply->rawHeaderPairs();
        if (check) {
            try {
                check(head);
            } catch (...) {
                refusal = std::current_exception();
                stop(Abort::refused);
                return;
            }
        }
        bool known = false;
        const qint64 length = head.header("Content-Length").trimmed().toLongLong(&known);
        const QByteArray encoding = head.header("Content-Encoding").trimmed().toLower();
        if (known && (encoding.isEmpty() || encoding == "identity")) {
            expected = length;
        }
        sinkStart = sink->pos();
        streaming = true;
    };
    // Qt resends a request whose connection broke off and appends the new answer to what it
    // already delivered: more than the announced length means the answer started over. The
    // sink is cut back to where it stood (when it is a file or a buffer) and the request fails.
    const auto deliver = [&](const QByteArray& chunk) {
        if (expected && streamed + chunk.size() > *expected) {
            qCDebug(lcHttp) << request.method << withoutSecrets(url) << "started over";
            if (auto* file = qobject_cast<QFileDevice*>(sink)) {
                file->flush();
                file->resize(sinkStart);
                file->seek(sinkStart);
            } else if (auto* buffer = qobject_cast<QBuffer*>(sink)) {
                buffer->buffer().truncate(sinkStart);
                buffer->seek(sinkStart);
            }
            stop(Abort::restarted);
            return;
        }
        streamed += chunk.size();
        sink->write(chunk);
        // Reported here rather than from Qt's progress signal, which it holds back between
        // bursts: the last bytes before a pause are always reported.
        if (progress && !chunk.isEmpty()) {
            progress(streamed, expected.value_or(-1));
        }
    };
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QTimer receiveTimer;
    receiveTimer.setSingleShot(true);
    const auto receiveWait = request.receiveTimeout.value_or(options.receiveTimeout);
    QObject::connect(&connectTimer, &QTimer::timeout, [&] { stop(Abort::connectTimeout); });
    QObject::connect(&receiveTimer, &QTimer::timeout, [&] { stop(Abort::receiveTimeout); });
    const auto heardFromServer = [&] {
        connectTimer.stop();
        receiveTimer.start(receiveWait);
    };
    QObject::connect(reply.get(), &QNetworkReply::requestSent, heardFromServer);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, [&] {
        heardFromServer();
        takeHead();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
        heardFromServer();
        takeHead();
        if (streaming && abort == Abort::none) {
            deliver(reply->readAll());
        } else if (reply->bytesAvailable() > options.maxResponseBytes) {
            stop(Abort::tooLarge);
        }
    });
    QMetaObject::Connection cancelling;
    if (request.cancelToken) {
        cancelling = QObject::connect(request.cancelToken.get(), &HttpCancelToken::cancelled,
                                      reply.get(), [&] { stop(Abort::cancelled); });
    }
    connectTimer.start(request.connectTimeout.value_or(options.connectTimeout));
    if (request.cancelToken && request.cancelToken->isCancelled()) {
        stop(Abort::cancelled);
    }
    if (!reply->isFinished()) {
        auto finishing = qCoro(reply.get(), &QNetworkReply::finished);
        co_await finishing;
    }
    // Nothing may reach this frame's locals once it ends.
    QObject::disconnect(cancelling);
    reply->disconnect();
    connectTimer.stop();
    receiveTimer.stop();

    switch (abort) {
    case Abort::connectTimeout:
        throw HttpError(HttpError::Kind::connectionTimeout, std::nullopt, {},
                        QStringLiteral("connection timeout"));
    case Abort::receiveTimeout:
        throw HttpError(HttpError::Kind::receiveTimeout, std::nullopt, {},
                        QStringLiteral("receive timeout"));
    case Abort::cancelled:
        throw HttpError(HttpError::Kind::cancelled, std::nullopt, {},
                        QStringLiteral("request cancelled"));
    case Abort::tooLarge:
        throw AppError(QStringLiteral("response_too_large"));
    case Abort::refused:
        std::rethrow_exception(refusal);
    case Abort::restarted:
        throw HttpError(HttpError::Kind::connectionError, std::nullopt, {},
                        QStringLiteral("the connection broke off and the answer started over"));
    case Abort::none:
        break;
    }

    HttpResponse response;
    response.url = reply->url();
    response.headers = reply->rawHeaderPairs();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    takeHead();
    if (abort == Abort::refused) {
        std::rethrow_exception(refusal);
    }
    if (streaming) {
        deliver(reply->readAll());
        if (abort == Abort::restarted) {
            throw HttpError(HttpError::Kind::connectionError, std::nullopt, {},
                            QStringLiteral("the connection broke off and the answer started over"));
        }
        // Qt can end an answer whose connection closed early as if it were complete.
        if (expected && streamed < *expected && reply->error() == QNetworkReply::NoError) {
            qCDebug(lcHttp) << request.method << withoutSecrets(url) << "ended early at" << streamed
                            << "of" << *expected;
            throw HttpError(HttpError::Kind::connectionError, std::nullopt, {},
                            QStringLiteral("the connection broke off before the answer ended"));
        }
    } else {
        response.body = reply->readAll();
    }
    if (!status.isValid()) {
        qCDebug(lcHttp) << request.method << withoutSecrets(url)
                        << "failed:" << reply->errorString();
        throw HttpError(kindOf(reply->error()), std::nullopt, {}, reply->errorString());
    }
    response.status = status.toInt();
    // A success whose body broke off (a dropped connection, a body that would not decompress)
    // is no success.
    if (response.status >= 200 && response.status <= 299 &&
        reply->error() != QNetworkReply::NoError) {
        qCDebug(lcHttp) << request.method << withoutSecrets(url)
                        << "broke off:" << reply->errorString();
        throw HttpError(kindOf(reply->error()), std::nullopt, {}, reply->errorString());
    }
    co_return response;
}

} // namespace

QString redactSecrets(QString text, const QStringList& secrets) {
    const QString mark = QStringLiteral("[redacted]");
    for (const QString& secret : secrets) {
        if (secret.trimmed().size() >= 4) {
            text.replace(secret, mark);
            text.replace(QString::fromLatin1(QUrl::toPercentEncoding(secret)), mark);
        }
    }
    return text;
}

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
    return nlohmann::ordered_json::parse(body.toStdString(), nullptr, false);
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
    for (int hop = 0;; ++hop) {
        auto exchanging =
            exchange(*_manager, _options, request, url, withCredentials, sink, progress, check);
        HttpResponse response;
        try {
            response = co_await exchanging;
        } catch (const HttpError& error) {
            throw redacted(error, secrets);
        }
        const QByteArray location = response.header("Location");
        if (!isRedirect(response.status) || location.isEmpty() || hop == kMaxRedirects) {
            qCDebug(lcHttp) << request.method << withoutSecrets(url) << response.status;
            if (response.status < 200 || response.status > 299) {
                throw redacted(HttpError(HttpError::Kind::badResponse, response.status,
                                         response.body,
                                         QStringLiteral("HTTP %1").arg(response.status)),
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
        if (status == 303 || ((status == 301 || status == 302) && request.method == "POST")) {
            if (request.method != "HEAD") {
                request.method = "GET";
            }
            request.body = std::monostate();
        }
        url = next;
    }
}

} // namespace tessivane
