#pragma once

#include "core/HttpClient.h"

#include <QNetworkReply>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

namespace tessivane {

// An address as diagnostics may show it: no user, no query (store keys travel there).
QString withoutSecrets(const QUrl& url);

// Whether `header` is one of the credential headers (compared without regard to case).
bool isCredential(const QByteArray& header, const QList<QByteArray>& credentialHeaders);

// One request and its answer, as QNetworkAccessManager gives it; redirects are the client's.
// Its steps: building the request (headers with or without credentials, the body), the
// sink's guard (only a successful final answer streams into it, never more than announced),
// the timers and the cancel token, and finishing the answer. Timeouts, cancellation and
// failures without an answer raise HttpError. The object must outlive `run`.
class HttpExchange {
public:
    HttpExchange(QNetworkAccessManager& manager, const HttpClient::Options& options,
                 const HttpRequest& request, QUrl url, bool withCredentials, QIODevice* sink,
                 const HttpProgress& progress, const HttpHeadCheck& check);
    ~HttpExchange();
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;

    QCoro::Task<HttpResponse> run();

private:
    enum class Abort {
        none,
        connectTimeout,
        receiveTimeout,
        cancelled,
        tooLarge,
        refused,
        restarted
    };

    // The request with the client's and the request's headers, and the reply Qt starts.
    QNetworkReply* _send();
    // The connect timer until the request is handed over, then the receive timer (allowing
    // for the body to travel) restarted by every sign of the server; the cancel token stops
    // the reply.
    void _watch();
    void _stop(Abort why);
    int _status() const;
    // A redirect's head and body are not the answer.
    bool _redirecting() const;
    // The final answer's head: the check sees it, the announced length is kept.
    void _takeHead();
    // A chunk of a successful answer into the sink, within the announced length.
    void _deliver(const QByteArray& chunk);
    void _onReadyRead();
    // Throws for the reason the reply was stopped.
    void _throwIfStopped() const;
    // The answer once Qt finished it: status, headers, and the body unless it streamed.
    HttpResponse _finish();

    QNetworkAccessManager& _manager;
    const HttpClient::Options& _options;
    const HttpRequest& _request;
    const QUrl _url;
    const bool _withCredentials;
    QIODevice* _sink;
    const HttpProgress& _progress;
    const HttpHeadCheck& _check;

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> _reply;
    QTimer _connectTimer;
    QTimer _receiveTimer;
    QMetaObject::Connection _cancelling;
    Abort _abort = Abort::none;
    // The bytes of the body as sent (JSON as serialized, raw, or the multipart parts' data).
    qint64 _bodyBytes = 0;
    std::exception_ptr _refusal;
    bool _headSeen = false;
    bool _streaming = false;
    // What an answer with a length may bring, and where the sink stood before it.
    std::optional<qint64> _expected;
    qint64 _streamed = 0;
    qint64 _sinkStart = 0;
};

} // namespace tessivane
