#pragma once

#include <QString>

#include <exception>
#include <string>

namespace tessivane {

// An error whose message is a short snake_case code, optionally followed by ":" and a detail
// ("store_not_found", "open_port_failed:COM3"). formatApiError turns it into operator text.
class AppError : public std::exception {
public:
    explicit AppError(QString code);

    const QString& code() const { return _code; }
    const char* what() const noexcept override { return _what.c_str(); }

private:
    QString _code;
    std::string _what;
};

} // namespace tessivane
