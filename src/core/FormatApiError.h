#pragma once

#include <QString>

#include <exception>

namespace tessivane {

class L10n;

// The one line of operator text for any error that reaches a screen: service codes, HTTP
// failures, serial-port failures, plain messages. Never fails.
QString formatApiError(const std::exception_ptr& error, const L10n& l10n);
QString formatApiError(const std::exception& error, const L10n& l10n);
// A plain code or message (the publish results carry such texts).
QString formatApiError(const QString& code, const L10n& l10n);

} // namespace tessivane
