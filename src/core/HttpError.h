#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <exception>
#include <optional>
#include <string>

namespace tessivane {

// A failed HTTP exchange: how it failed, and the response when one arrived.
class HttpError : public std::exception {
public:
    enum class Kind {
        connectionTimeout,
        receiveTimeout,
        connectionError,
        badResponse,
        cancelled,
        other
    };

    HttpError(Kind kind, std::optional<int> status, QByteArray body, QString message);

    Kind kind() const { return _kind; }
    // The response status when a response arrived.
    std::optional<int> status() const { return _status; }
    // The response body as received (empty without a response).
    const QByteArray& body() const { return _body; }
    // What went wrong, when known; may be empty.
    const QString& message() const { return _message; }
    // The wait the answer asked for (Retry-After) when it asked for one.
    std::optional<std::chrono::milliseconds> retryAfter() const { return _retryAfter; }
    HttpError withRetryAfter(std::optional<std::chrono::milliseconds> wait) const;
    const char* what() const noexcept override { return _what.c_str(); }

private:
    Kind _kind;
    std::optional<int> _status;
    QByteArray _body;
    QString _message;
    std::string _what;
    std::optional<std::chrono::milliseconds> _retryAfter;
};

} // namespace tessivane
