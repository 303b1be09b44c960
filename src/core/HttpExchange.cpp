/*
 * Carries one HTTP request through QNetworkAccessManager and turns its outcome into a response or
 * an exception. run() sends the request, connects the timers, the cancel token and the reply's
 * signals, and waits for the reply to finish. Whatever ends the request early goes through _stop,
 * which records the reason in _abort; run() raises that reason before it looks at the answer. With
 * a sink, _takeHead judges the status and headers first and then lets _deliver write the body;
 * otherwise the body stays in the reply until _finish reads it. Redirects are not followed here
 * but returned as answers.
 */
#include "core/HttpExchange.h"

#include "core/AppError.h"
#include "core/LogCategories.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QFileDevice>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QSslConfiguration>

#include <algorithm>

namespace tessivane {

namespace {

// Used for failures Qt itself reports; a receive timeout comes from _receiveTimer instead. Errors
// not listed, such as a failed TLS handshake, become `other`.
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

// The caller owns the result; _send hands it to the reply. A part without a file name gets no
// content type, even when mimeType is set.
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

HttpError startedOver() {
    return HttpError(HttpError::Kind::connectionError, std::nullopt, {},
                     QStringLiteral("the connection broke off and the answer started over"));
}

HttpError cancelled() {
    return HttpError(HttpError::Kind::cancelled, std::nullopt, {},
                     QStringLiteral("request cancelled"));
}

} // namespace

QString withoutSecrets(const QUrl& url) {
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery).toString();
}

// HTTP header names ignore case, so "cookie" matches a listed "Cookie".
bool isCredential(const QByteArray& header, const QList<QByteArray>& credentialHeaders) {
    for (const QByteArray& name : credentialHeaders) {
        if (header.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// The reply is released with deleteLater because run() may resume from its finished signal, and Qt
// forbids deleting an object directly while it is emitting.
HttpExchange::HttpExchange(QNetworkAccessManager& manager, const HttpClient::Options& options,
                           const HttpRequest& request, QUrl url, bool withCredentials,
                           QIODevice* sink, const HttpProgress& progress,
                           const HttpHeadCheck& check)
    : _manager(manager)
    , _options(options)
    , _request(request)
    , _url(std::move(url))
    , _withCredentials(withCredentials)
    , _sink(sink)
    , _progress(progress)
    , _check(check)
    , _reply(nullptr, [](QNetworkReply* r) { r->deleteLater(); }) {
    _connectTimer.setSingleShot(true);
    _receiveTimer.setSingleShot(true);
}

HttpExchange::~HttpExchange() {
    // Nothing may reach this object once it is gone.
    QObject::disconnect(_cancelling);
    // deleteLater lets the reply outlive this object for a while, and its handlers capture `this`.
    // There is no reply when run() threw before sending.
    if (_reply) {
        _reply->disconnect();
    }
}

QNetworkReply* HttpExchange::_send() {
    QNetworkRequest netRequest(_url);
    // Qt would otherwise follow redirects itself and carry the headers along; this way a 302 ends
    // the exchange, and the next address gets its own choice of _withCredentials.
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            QNetworkRequest::ManualRedirectPolicy);
    if (!_options.extraCaCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(_options.extraCaCertificates);
        netRequest.setSslConfiguration(tls);
    }
    const auto setHeaders = [&](const QMap<QByteArray, QByteArray>& headers) {
        for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
            // Applies to the client's headers and the request's own alike, so neither source can
            // bring a credential header back in.
            if (_withCredentials || !isCredential(it.key(), _options.credentialHeaders)) {
                netRequest.setRawHeader(it.key(), it.value());
            }
        }
    };
    setHeaders(_options.headers);

    QByteArray payload;
    QHttpMultiPart* multipart = nullptr;
    if (const auto* json = std::get_if<nlohmann::ordered_json>(&_request.body)) {
        payload = QByteArray::fromStdString(json->dump());
        netRequest.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    } else if (const auto* raw = std::get_if<QByteArray>(&_request.body)) {
        payload = *raw;
        if (!_request.contentType.isEmpty()) {
            netRequest.setHeader(QNetworkRequest::ContentTypeHeader, _request.contentType);
        }
    } else if (const auto* parts = std::get_if<QList<HttpFormPart>>(&_request.body)) {
        multipart = multipartOf(*parts);
        // Counts the file and field data without part headers or boundaries; the sum serves just
        // to estimate the upload time in _watch.
        for (const HttpFormPart& part : *parts) {
            _bodyBytes += part.data.size();
        }
    }
    _bodyBytes += payload.size();
    // Set last on purpose: setRawHeader replaces an earlier value, so a request header wins over
    // the client's and over the content type chosen from the body.
    setHeaders(_request.headers);

    if (_request.method == "HEAD") {
        return _manager.head(netRequest);
    }
    if (multipart != nullptr) {
        QNetworkReply* reply = _manager.sendCustomRequest(netRequest, _request.method, multipart);
        // Qt reads the parts while sending, so they must live as long as the reply; as its child,
        // the multipart is deleted with it.
        multipart->setParent(reply);
        return reply;
    }
    if (_request.method == "GET" && payload.isEmpty()) {
        return _manager.get(netRequest);
    }
    return _manager.sendCustomRequest(netRequest, _request.method, payload);
}

// The first reason wins, so a cancellation after a timeout changes nothing. It is stored before
// abort(), which can emit finished before it returns and so let run() go on to read _abort.
void HttpExchange::_stop(Abort why) {
    if (_abort == Abort::none) {
        _abort = why;
        _reply->abort();
    }
}

// Gives 0 while no status line has arrived, which _takeHead relies on.
int HttpExchange::_status() const {
    return _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// A 302 without Location counts as an ordinary answer, as do 300 and 304.
bool HttpExchange::_redirecting() const {
    const int status = _status();
    return (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) &&
           _reply->hasRawHeader("Location");
}

void HttpExchange::_watch() {
    const auto receiveWait = _request.receiveTimeout.value_or(_options.receiveTimeout);
    QObject::connect(&_connectTimer, &QTimer::timeout, [this] { _stop(Abort::connectTimeout); });
    QObject::connect(&_receiveTimer, &QTimer::timeout, [this] { _stop(Abort::receiveTimeout); });
    // Qt hands a body to its socket's buffer at once and says "sent" while the bytes are still
    // on their way: until the answer begins, the wait also allows the body at the slowest rate.
    const qint64 rate = std::max<qint64>(1, _options.slowestUploadBytesPerSecond);
    // A 1 MiB body at 32 KiB per second adds 1048576 * 1000 / 32768 = 32000 ms, so a receive
    // timeout of 180 s becomes 212 s. The rate is kept at 1 or more to avoid dividing by zero.
    const auto uploadAllowance = std::chrono::milliseconds(_bodyBytes * 1000 / rate);
    QObject::connect(_reply.get(), &QNetworkReply::requestSent,
                     [this, receiveWait, uploadAllowance] {
                         _connectTimer.stop();
                         _receiveTimer.start(receiveWait + uploadAllowance);
                     });
    // Any sign of the answer restarts the wait without the upload allowance, and also stops the
    // connect timer in case requestSent has not done so.
    const auto heard = [this, receiveWait] {
        _connectTimer.stop();
        _receiveTimer.start(receiveWait);
    };
    QObject::connect(_reply.get(), &QNetworkReply::metaDataChanged, [this, heard] {
        heard();
        _takeHead();
    });
    QObject::connect(_reply.get(), &QNetworkReply::readyRead, [this, heard] {
        heard();
        _onReadyRead();
    });
    if (_request.cancelToken) {
        // The reply is the context object, so the connection dies with it. The handle is kept
        // because a token can serve several requests, and run() and the destructor must cut just
        // this one.
        _cancelling = QObject::connect(_request.cancelToken.get(), &HttpCancelToken::cancelled,
                                       _reply.get(), [this] { _stop(Abort::cancelled); });
    }
    _connectTimer.start(_request.connectTimeout.value_or(_options.connectTimeout));
    // A cancellation sent before the connection was made would be lost, so the flag is read once
    // more.
    if (_request.cancelToken && _request.cancelToken->isCancelled()) {
        _stop(Abort::cancelled);
    }
}

// Called from metaDataChanged, readyRead and _finish, whichever comes first; _headSeen makes later
// calls do nothing. Without a sink, or on a redirect, the body is left in the reply.
void HttpExchange::_takeHead() {
    const int status = _status();
    if (_headSeen || _sink == nullptr || status == 0 || _redirecting()) {
        return;
    }
    _headSeen = true;
    // With _streaming still false, the body of a failure is kept for the response and never
    // written to the sink.
    if (status < 200 || status > 299) {
        return;
    }
    HttpResponse head;
    head.status = status;
    head.url = _reply->url();
    head.headers = _reply->rawHeaderPairs();
    if (_check) {
        try {
            _check(head);
        } catch (...) {
            // An exception must not pass through Qt's signal delivery, so it is stored here and
            // rethrown from _throwIfStopped or _finish.
            _refusal = std::current_exception();
            _stop(Abort::refused);
            return;
        }
    }
    bool known = false;
    const qint64 length = head.header("Content-Length").trimmed().toLongLong(&known);
    const QByteArray encoding = head.header("Content-Encoding").trimmed().toLower();
    // Qt may decompress the body, and Content-Length then counts the compressed bytes, not those
    // delivered. Without a usable length, _expected stays empty: progress reports -1 and the
    // checks for a restarted or shortened answer are skipped.
    if (known && (encoding.isEmpty() || encoding == "identity")) {
        _expected = length;
    }
    // The sink may already hold data; one standing at 100 is cut back to 100 after a restart, not
    // to 0.
    _sinkStart = _sink->pos();
    _streaming = true;
}

void HttpExchange::_deliver(const QByteArray& chunk) {
    // Qt resends a request whose connection broke off and appends the new answer to what it
    // already delivered: more than the announced length means the answer started over. The
    // sink is cut back to where it stood (when it is a file or a buffer) and the request fails.
    if (_expected && _streamed + chunk.size() > *_expected) {
        qCDebug(lcHttp) << _request.method << withoutSecrets(_url) << "started over";
        // With 1000 bytes announced and 600 written, a repeated chunk of 300 still fits and is
        // written; the next one passes 1000. Repeated bytes may thus already be in the sink, so
        // the cut goes back to _sinkStart and not just to the last chunk. Other kinds of sink keep
        // what they received.
        if (auto* file = qobject_cast<QFileDevice*>(_sink)) {
            file->flush();
            file->resize(_sinkStart);
            file->seek(_sinkStart);
        } else if (auto* buffer = qobject_cast<QBuffer*>(_sink)) {
            buffer->buffer().truncate(_sinkStart);
            buffer->seek(_sinkStart);
        }
        _stop(Abort::restarted);
        return;
    }
    _streamed += chunk.size();
    _sink->write(chunk);
    // Reported here rather than from Qt's progress signal, which it holds back between
    // bursts: the last bytes before a pause are always reported.
    if (_progress && !chunk.isEmpty()) {
        _progress(_streamed, _expected.value_or(-1));
    }
}

void HttpExchange::_onReadyRead() {
    // The head must be judged before any byte is written, as readyRead may be the first signal
    // handled.
    _takeHead();
    if (_streaming && _abort == Abort::none) {
        _deliver(_reply->readAll());
    } else if (_reply->bytesAvailable() > _options.maxResponseBytes) {
        _stop(Abort::tooLarge);
    }
}

// Returns normally when nothing stopped the request.
void HttpExchange::_throwIfStopped() const {
    switch (_abort) {
    case Abort::connectTimeout:
        throw HttpError(HttpError::Kind::connectionTimeout, std::nullopt, {},
                        QStringLiteral("connection timeout"));
    case Abort::receiveTimeout:
        throw HttpError(HttpError::Kind::receiveTimeout, std::nullopt, {},
                        QStringLiteral("receive timeout"));
    case Abort::cancelled:
        throw cancelled();
    case Abort::tooLarge:
        throw AppError(QStringLiteral("response_too_large"));
    case Abort::refused:
        std::rethrow_exception(_refusal);
    case Abort::restarted:
        throw startedOver();
    case Abort::none:
        break;
    }
}

HttpResponse HttpExchange::_finish() {
    HttpResponse response;
    response.url = _reply->url();
    response.headers = _reply->rawHeaderPairs();
    // Kept as a QVariant to tell "no status arrived" from a number.
    const QVariant status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An answer without a body may finish before its head was handled; the check then still runs
    // here. The refusal is tested right after, because run() has already passed _throwIfStopped.
    _takeHead();
    if (_abort == Abort::refused) {
        std::rethrow_exception(_refusal);
    }
    if (_streaming) {
        // Picks up bytes that arrived after the last readyRead handled; this last chunk can still
        // reveal a restart.
        _deliver(_reply->readAll());
        if (_abort == Abort::restarted) {
            throw startedOver();
        }
        // Qt can end an answer whose connection closed early as if it were complete.
        if (_expected && _streamed < *_expected && _reply->error() == QNetworkReply::NoError) {
            qCDebug(lcHttp) << _request.method << withoutSecrets(_url) << "ended early at"
                            << _streamed << "of" << *_expected;
            throw HttpError(HttpError::Kind::connectionError, std::nullopt, {},
                            QStringLiteral("the connection broke off before the answer ended"));
        }
    } else {
        response.body = _reply->readAll();
    }
    // No status means no answer came at all, so Qt's error is all there is to report.
    if (!status.isValid()) {
        qCDebug(lcHttp) << _request.method << withoutSecrets(_url)
                        << "failed:" << _reply->errorString();
        throw HttpError(kindOf(_reply->error()), std::nullopt, {}, _reply->errorString());
    }
    response.status = status.toInt();
    // A success whose body broke off (a dropped connection, a body that would not decompress)
    // is no success.
    if (response.status >= 200 && response.status <= 299 &&
        _reply->error() != QNetworkReply::NoError) {
        qCDebug(lcHttp) << _request.method << withoutSecrets(_url)
                        << "broke off:" << _reply->errorString();
        throw HttpError(kindOf(_reply->error()), std::nullopt, {}, _reply->errorString());
    }
    // Qt also sets an error for statuses such as 404, which is why the test above covers 2xx
    // alone: a 404 is returned here as a response with its body.
    return response;
}

QCoro::Task<HttpResponse> HttpExchange::run() {
    // A request cancelled before it starts never reaches the network.
    if (_request.cancelToken && _request.cancelToken->isCancelled()) {
        throw cancelled();
    }
    _reply.reset(_send());
    _watch();
    // _watch may already have aborted the reply for a cancelled token; finished has then been
    // emitted, and waiting for it would never end.
    if (!_reply->isFinished()) {
        auto finishing = qCoro(_reply.get(), &QNetworkReply::finished);
        co_await finishing;
    }
    // Nothing may reach the timers and the sink once the answer is in.
    QObject::disconnect(_cancelling);
    _reply->disconnect();
    _connectTimer.stop();
    _receiveTimer.stop();
    // Must come before _finish: an aborted reply carries Qt's own cancellation error, which would
    // hide the real reason, such as a timeout.
    _throwIfStopped();
    co_return _finish();
}

} // namespace tessivane
