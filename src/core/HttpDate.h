#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace tessivane {

// An HTTP date in any of the three forms a server may send (RFC 9110 §5.6.7): IMF-fixdate
// ("Sun, 06 Nov 1994 08:49:37 GMT"), RFC 850 ("Sunday, 06-Nov-94 08:49:37 GMT", a two-digit
// year taken as the latest year with those digits not more than 50 years after `now`) and
// asctime ("Sun Nov  6 08:49:37 1994"). None for anything else, an impossible date included.
std::optional<QDateTime> parseHttpDate(const QByteArray& text,
                                       const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace tessivane
