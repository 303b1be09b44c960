/*
 * Builds the HttpError value and its copy with a retry wait; the text for what() is made once, at
 * construction, so that what() can return a lasting pointer without throwing.
 */
#include "core/HttpError.h"

namespace tessivane {

// _what reads the members, as the parameters are already moved from, and so must stay declared
// after them. Status 404 without a message gives "HTTP 404".
HttpError::HttpError(Kind kind, std::optional<int> status, QByteArray body, QString message)
    : _kind(kind)
    , _status(status)
    , _body(std::move(body))
    , _message(std::move(message))
    , _what(_message.isEmpty() && _status ? "HTTP " + std::to_string(*_status)
                                          : _message.toStdString()) {}

HttpError HttpError::withRetryAfter(std::optional<std::chrono::milliseconds> wait) const {
    HttpError error = *this;
    error._retryAfter = wait;
    return error;
}

} // namespace tessivane
