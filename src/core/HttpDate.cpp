/*
 * Reads the text of an HTTP date into a UTC QDateTime by trying three layouts in turn. The first
 * two work on the words between blanks, the third on fixed character positions of the unsplit
 * text. Small helpers read one field each and give nullopt on bad input, and dateTime joins those
 * optionals, so a single bad field makes its layout fail. Day names, month names and "GMT" must
 * match exactly, case included.
 */
#include "core/HttpDate.h"

#include <QList>
#include <QTimeZone>

#include <array>

namespace tessivane {

namespace {

constexpr std::array<const char*, 7> kShortDays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char*, 7> kLongDays{"Monday", "Tuesday",  "Wednesday", "Thursday",
                                               "Friday", "Saturday", "Sunday"};
constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

template <size_t N> bool isOneOf(const QByteArray& word, const std::array<const char*, N>& words) {
    for (const char* candidate : words) {
        if (word == candidate) {
            return true;
        }
    }
    return false;
}

// The table index counts from 0 and QDate's months from 1, so "Nov" at index 10 gives 11.
std::optional<int> monthOf(const QByteArray& word) {
    for (size_t i = 0; i < kMonths.size(); ++i) {
        if (word == kMonths[i]) {
            return static_cast<int>(i) + 1;
        }
    }
    return std::nullopt;
}

// Exactly `digits` decimal digits (a leading blank allowed for asctime's day).
std::optional<int> number(const QByteArray& text, qsizetype digits) {
    if (text.size() != digits) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        // Signs and blanks are refused here too; asctime strips its padding blank before it calls.
        // The callers ask for 1, 2 or 4 digits, so the value cannot overflow an int.
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<QTime> timeOf(const QByteArray& text) {
    const QList<QByteArray> parts = text.split(':');
    if (parts.size() != 3) {
        return std::nullopt;
    }
    const auto h = number(parts[0], 2);
    const auto m = number(parts[1], 2);
    const auto s = number(parts[2], 2);
    if (!h || !m || !s) {
        return std::nullopt;
    }
    // A leap second reads as the last second of its minute.
    const QTime time(*h, *m, std::min(*s, 59));
    // "23:59:60" gives 23:59:59. The clamp above would let 61 pass as 59 as well, so the seconds
    // as read are checked again here.
    return time.isValid() && *s <= 60 ? std::optional(time) : std::nullopt;
}

// Takes optionals so that callers can pass the helpers' results straight on; 31 Feb has readable
// fields but fails at QDate::isValid.
std::optional<QDateTime> dateTime(int year, std::optional<int> month, std::optional<int> day,
                                  std::optional<QTime> time) {
    if (!month || !day || !time) {
        return std::nullopt;
    }
    const QDate date(year, *month, *day);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return QDateTime(date, *time, QTimeZone::utc());
}

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::optional<QDateTime> imfFixdate(const QList<QByteArray>& words) {
    // The word count comes first because the indexing after it relies on it. The weekday has to be
    // a known name but is not compared with the date.
    if (words.size() != 6 || !words[0].endsWith(',') || !isOneOf(words[0].chopped(1), kShortDays) ||
        words[5] != "GMT") {
        return std::nullopt;
    }
    const auto year = number(words[3], 4);
    return year ? dateTime(*year, monthOf(words[2]), number(words[1], 2), timeOf(words[4]))
                : std::nullopt;
}

// "Sunday, 06-Nov-94 08:49:37 GMT"
std::optional<QDateTime> rfc850(const QList<QByteArray>& words, const QDateTime& now) {
    if (words.size() != 4 || !words[0].endsWith(',') || !isOneOf(words[0].chopped(1), kLongDays) ||
        words[3] != "GMT") {
        return std::nullopt;
    }
    const QList<QByteArray> date = words[1].split('-');
    const auto twoDigits = date.size() == 3 ? number(date[2], 2) : std::nullopt;
    if (!twoDigits) {
        return std::nullopt;
    }
    // The two digits are first placed in the century of `now`. With `now` in 2025, 94 becomes
    // 2094, which is past 2075, and so 1994; 75 stays 2075 and 76 becomes 1976.
    const int thisYear = now.date().year();
    int year = thisYear - thisYear % 100 + *twoDigits;
    if (year > thisYear + 50) {
        year -= 100;
    }
    return dateTime(year, monthOf(date[1]), number(date[0], 2), timeOf(words[2]));
}

// "Sun Nov  6 08:49:37 1994": the day is one digit after two blanks or two digits.
std::optional<QDateTime> asctime(const QByteArray& text) {
    // The length test must stay first, since it keeps the fixed positions below inside the text.
    if (text.size() != 24 || text[3] != ' ' || text[7] != ' ' || text[10] != ' ' ||
        text[19] != ' ' || !isOneOf(text.left(3), kShortDays)) {
        return std::nullopt;
    }
    const QByteArray dayText = text.mid(8, 2);
    const auto day = dayText.startsWith(' ') ? number(dayText.mid(1), 1) : number(dayText, 2);
    const auto year = number(text.mid(20, 4), 4);
    return year ? dateTime(*year, monthOf(text.mid(4, 3)), day, timeOf(text.mid(11, 8)))
                : std::nullopt;
}

} // namespace

std::optional<QDateTime> parseHttpDate(const QByteArray& text, const QDateTime& now) {
    const QByteArray trimmed = text.trimmed();
    // Bounds the work on an overlong header value before it is split.
    if (trimmed.size() > 64) {
        return std::nullopt;
    }
    // Two blanks in a row give an empty word, so an asctime text with a one-digit day also has six
    // words; imfFixdate refuses it for the missing comma after the weekday.
    const QList<QByteArray> words = trimmed.split(' ');
    if (auto fixed = imfFixdate(words)) {
        return fixed;
    }
    if (auto obsolete = rfc850(words, now)) {
        return obsolete;
    }
    return asctime(trimmed);
}

} // namespace tessivane
