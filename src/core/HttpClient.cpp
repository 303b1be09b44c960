#include "core/HttpClient.h"

#include <QCoroSignal>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrlQuery>

namespace tessivane {

namespace {

enum class Abort { none, connectTimeout, receiveTimeout, cancelled };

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
    return nlohmann::ordered_json::parse(body.toStdString(), nullptr, false);
}

HttpClient::HttpClient(Options options)
    : _options(std::move(options))
    , _manager(std::make_unique<QNetworkAccessManager>()) {}

HttpClient::~HttpClient() = default;

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
    return run(std::move(request), nullptr, {});
}

QCoro::Task<HttpResponse> HttpClient::download(HttpRequest request, QIODevice* sink,
                                               HttpProgress progress) {
    return run(std::move(request), sink, std::move(progress));
}

QCoro::Task<HttpResponse> HttpClient::run(HttpRequest request, QIODevice* sink,
                                          HttpProgress progress) {
    if (_options.interceptor) {
        _options.interceptor(request);
    }
    QUrl url = _options.baseUrl.resolved(QUrl(request.path));
    if (!request.query.isEmpty()) {
        QUrlQuery query(url);
        for (const auto& [name, value] : request.query) {
            query.addQueryItem(name, value);
        }
        url.setQuery(query);
    }
    QNetworkRequest netRequest(url);
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!_options.extraCaCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(_options.extraCaCertificates);
        netRequest.setSslConfiguration(tls);
    }
    for (auto it = _options.headers.cbegin(); it != _options.headers.cend(); ++it) {
        netRequest.setRawHeader(it.key(), it.value());
    }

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
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it) {
        netRequest.setRawHeader(it.key(), it.value());
    }

    QNetworkReply* raw = nullptr;
    if (request.method == "HEAD") {
        raw = _manager->head(netRequest);
    } else if (multipart != nullptr) {
        raw = _manager->sendCustomRequest(netRequest, request.method, multipart);
        multipart->setParent(raw);
    } else if (request.method == "GET" && payload.isEmpty()) {
        raw = _manager->get(netRequest);
    } else {
        raw = _manager->sendCustomRequest(netRequest, request.method, payload);
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        raw, [](QNetworkReply* r) { r->deleteLater(); });

    Abort abort = Abort::none;
    const auto stop = [&reply, &abort](Abort why) {
        if (abort == Abort::none) {
            abort = why;
            reply->abort();
        }
    };
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QTimer receiveTimer;
    receiveTimer.setSingleShot(true);
    const auto receiveWait = request.receiveTimeout.value_or(_options.receiveTimeout);
    QObject::connect(&connectTimer, &QTimer::timeout, [&] { stop(Abort::connectTimeout); });
    QObject::connect(&receiveTimer, &QTimer::timeout, [&] { stop(Abort::receiveTimeout); });
    const auto heardFromServer = [&] {
        connectTimer.stop();
        receiveTimer.start(receiveWait);
    };
    QObject::connect(reply.get(), &QNetworkReply::requestSent, heardFromServer);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, heardFromServer);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
        heardFromServer();
        if (sink != nullptr) {
            sink->write(reply->readAll());
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress,
                     [&](qint64 received, qint64 total) {
                         if (progress) {
                             progress(received, total);
                         }
                     });
    QMetaObject::Connection cancelling;
    if (request.cancelToken) {
        cancelling = QObject::connect(request.cancelToken.get(), &HttpCancelToken::cancelled,
                                      reply.get(), [&] { stop(Abort::cancelled); });
    }
    connectTimer.start(request.connectTimeout.value_or(_options.connectTimeout));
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
    case Abort::none:
        break;
    }

    HttpResponse response;
    response.url = reply->url();
    response.headers = reply->rawHeaderPairs();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (sink != nullptr) {
        sink->write(reply->readAll());
    } else {
        response.body = reply->readAll();
    }
    if (!status.isValid()) {
        throw HttpError(kindOf(reply->error()), std::nullopt, {}, reply->errorString());
    }
    response.status = status.toInt();
    if (response.status < 200 || response.status > 299) {
        throw HttpError(HttpError::Kind::badResponse, response.status, response.body,
                        QStringLiteral("HTTP %1").arg(response.status));
    }
    co_return response;
}

} // namespace tessivane
