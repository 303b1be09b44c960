#pragma once

#include "core/HttpError.h"
#include "core/Redaction.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

class QIODevice;
class QNetworkAccessManager;

namespace tessivane {

// Cancels the requests that carry it; one token may serve several requests.
class HttpCancelToken : public QObject {
    Q_OBJECT
public:
    void cancel();
    bool isCancelled() const { return _cancelled; }

signals:
    void cancelled();

private:
    bool _cancelled = false;
};

// One part of a multipart/form-data body: a text field, or a file given as bytes.
struct HttpFormPart {
    QString name = {};
    QByteArray data = {};
    QString fileName = {};    // empty for a plain field
    QByteArray mimeType = {}; // for files; "application/octet-stream" when empty
};

struct HttpRequest {
    QByteArray method = "GET";
    // Relative to the client's base URL, or absolute.
    QString path = {};
    QList<std::pair<QString, QString>> query = {};
    QMap<QByteArray, QByteArray> headers = {};
    // No body, JSON, raw bytes (with `contentType`), or multipart form parts.
    std::variant<std::monostate, nlohmann::ordered_json, QByteArray, QList<HttpFormPart>> body = {};
    QByteArray contentType = {};
    // Options for the interceptor and the caller (for example "skipDeviceAuth").
    QVariantMap extra = {};
    // Values that must never appear in an error of this request (a password in the body);
    // credential headers and credential query items count without being named here.
    QStringList secrets = {};
    std::optional<std::chrono::milliseconds> connectTimeout = {};
    std::optional<std::chrono::milliseconds> receiveTimeout = {};
    std::shared_ptr<HttpCancelToken> cancelToken = {};
};

struct HttpResponse {
    int status = 0;
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const;
    // The body parsed as JSON (parseJson); a body that is not JSON, or nests too deep, gives a
    // discarded value.
    nlohmann::ordered_json json() const;
};

// Receives (bytes received so far, total bytes or -1 when unknown).
using HttpProgress = std::function<void(qint64 received, qint64 total)>;

// Sees a download's final answer (status and headers, no body) before its first byte reaches
// the sink; it may prepare the sink, or throw to refuse the answer, which aborts the request
// and raises that exception.
using HttpHeadCheck = std::function<void(const HttpResponse& head)>;

// The program's HTTP client over QNetworkAccessManager. A status outside 200–299, a timeout,
// a connection failure or a cancellation raises HttpError, in whose message and body every
// credential of the request (see Options and HttpRequest::secrets) reads "[redacted]". A
// request that carries credentials to a plain http:// address other than the loopback fails
// with AppError "insecure_connection" before anything is sent. Redirects are followed unless
// they lead from HTTPS to HTTP; a request other than GET or HEAD follows only 307 and 308 (which
// resend it) and fails on 301, 302 and 303 with AppError "address_moved:" and the new address;
// once a redirect leaves the first scheme, host and port, the credential headers stay behind.
// A 429 or 503 answer that asks for a wait (Retry-After) no longer than `longestRetryWait` is
// tried again after it, at most `rateLimitRetries` times (a 429 without one after a second).

class HttpClient {
public:
    struct Options {
        // Request paths are joined to its path ("/api/x" on https://host/cloud/ is
        // https://host/cloud/api/x); an absolute address replaces it.
        QUrl baseUrl;
        // Longest wait for the request to be sent (connection and TLS included).
        std::chrono::milliseconds connectTimeout{30000};
        // Longest silence once the request is handed over; every sign of the server restarts
        // it. Until the answer begins it also allows for the body to travel at
        // `slowestUploadBytesPerSecond` (Qt tells nothing of an upload's progress on the wire).
        std::chrono::milliseconds receiveTimeout{180000};
        qint64 slowestUploadBytesPerSecond = 32 * 1024;
        QMap<QByteArray, QByteArray> headers;
        // Runs before every request and may change it.
        std::function<void(HttpRequest&)> interceptor;
        // Certificate authorities trusted in addition to the system's.
        QList<QSslCertificate> extraCaCertificates;
        // Headers that carry credentials (compared without regard to case).
        QList<QByteArray> credentialHeaders{"Authorization", "Proxy-Authorization", "Cookie"};
        // Query items that carry credentials.
        QStringList credentialQueryItems{
            QStringLiteral("consumer_key"), QStringLiteral("consumer_secret"),
            QStringLiteral("token"), QStringLiteral("access_token"), QStringLiteral("password")};
        // Values never shown in an error of this client (a password it holds), without
        // being sent by every request.
        QStringList secrets;
        // The largest answer kept in memory; a larger one fails with "response_too_large".
        // Downloads into a sink have no limit.
        qint64 maxResponseBytes = 32 * 1024 * 1024;
        // How often a rate-limited request is tried again, and the longest wait taken for it.
        int rateLimitRetries = 3;
        std::chrono::milliseconds longestRetryWait{60000};
    };

    explicit HttpClient(Options options);
    ~HttpClient();

    const Options& options() const { return _options; }

    QCoro::Task<HttpResponse> send(HttpRequest request);
    // Streams a successful (2xx) response body into `sink` as it arrives instead of keeping
    // it; the returned response has an empty body. The body of a failure never reaches the
    // sink: it stays in the HttpError. A sink never receives more than the announced length:
    // when a broken-off answer starts over, the download fails (connectionError) and a file or
    // buffer sink is cut back to where it stood, so what it holds is always a true prefix.
    QCoro::Task<HttpResponse> download(HttpRequest request, QIODevice* sink, HttpProgress progress,
                                       HttpHeadCheck check = {});

private:
    QCoro::Task<HttpResponse> run(HttpRequest request, QIODevice* sink, HttpProgress progress,
                                  HttpHeadCheck check);

    Options _options;
    std::unique_ptr<QNetworkAccessManager> _manager;
};

} // namespace tessivane
