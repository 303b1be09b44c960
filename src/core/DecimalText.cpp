/*
 * Converts between numbers and text in two ways. Stored or received text goes through the plain
 * parser, while operator input is first reduced to bare integer and fraction digits, from which
 * both typed readers build their result.
 */
#include "core/DecimalText.h"

#include <cmath>

namespace tessivane {

namespace {

// Digits grouped in threes after a first group of one to three.
bool groupedInThrees(const QStringList& groups) {
    // An empty first group means the text began with a separator, as in ",123" read in English.
    if (groups.first().isEmpty() || groups.first().size() > 3) {
        return false;
    }
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups.at(i).size() != 3) {
            return false;
        }
    }
    return true;
}

// The integer and fraction digits of a typed number; none when it is not one.
std::optional<std::pair<QString, QString>> typedDigits(const QString& typed,
                                                       const QLocale& locale) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Only ASCII digits and the two separators pass, which is what shuts out signs, exponents and
    // inner blanks.
    for (const QChar c : text) {
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('.') &&
            c != QLatin1Char(',')) {
            return std::nullopt;
        }
    }
    const qsizetype points = text.count(QLatin1Char('.'));
    const qsizetype commas = text.count(QLatin1Char(','));
    QChar decimal;
    if (points > 0 && commas > 0) {
        // Both: the last one written separates the fraction.
        decimal = text.lastIndexOf(QLatin1Char('.')) > text.lastIndexOf(QLatin1Char(','))
                      ? QLatin1Char('.')
                      : QLatin1Char(',');
    } else if (points + commas == 1) {
        const QChar separator = points == 1 ? QLatin1Char('.') : QLatin1Char(',');
        const qsizetype after = text.size() - text.indexOf(separator) - 1;
        const bool localeGroups = locale.groupSeparator() == QString(separator);
        // A null `decimal` means that the separator groups. In English "1,234" has three digits
        // after a comma that groups, so it stays whole; "1,23" has two and becomes 1.23.
        decimal = after == 3 && localeGroups ? QChar() : separator;
    }
    // Anything else is grouping only (several of one kind, or none).
    QString whole = text;
    QString fraction;
    if (!decimal.isNull()) {
        const qsizetype at = text.lastIndexOf(decimal);
        whole = text.left(at);
        fraction = text.mid(at + 1);
        // A lone "." or "," has no digits on either side and is no number; "12." and ".5" are
        // accepted.
        if (fraction.contains(QLatin1Char('.')) || fraction.contains(QLatin1Char(',')) ||
            (whole.isEmpty() && fraction.isEmpty())) {
            return std::nullopt;
        }
    }
    // The grouping sign is whichever one is not the decimal; without a decimal it is the one that
    // occurs.
    const QChar group = decimal == QLatin1Char('.') ? QLatin1Char(',')
                        : decimal == QLatin1Char(',')
                            ? QLatin1Char('.')
                            : (points > 0 ? QLatin1Char('.') : QLatin1Char(','));
    // Rejects "1.2,3.4": the last point is the decimal, and another point is left in the whole
    // part.
    if (!decimal.isNull() && whole.contains(decimal)) {
        return std::nullopt;
    }
    // "1,234,567" joins to "1234567", while "1,23,456" is refused rather than guessed at.
    if (whole.contains(group)) {
        const QStringList groups = whole.split(group);
        if (!groupedInThrees(groups)) {
            return std::nullopt;
        }
        whole = groups.join(QString());
    }
    // Lets ".5" read as 0.5.
    if (whole.isEmpty()) {
        whole = QStringLiteral("0");
    }
    return std::pair{whole, fraction};
}

} // namespace

QString shortestDecimal(double value) {
    if (!std::isfinite(value)) {
        return QString::number(value);
    }
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) {
        // Whole values come out without a point, so 12 becomes "12.0".
        text += QStringLiteral(".0");
    }
    return text;
}

QString twoDecimals(double value) {
    return QString::number(value, 'f', 2);
}

std::optional<double> parseDecimal(const QString& text) {
    bool ok = false;
    // Unlike the typed readers, this takes signs and exponents: "-1e3" is -1000.
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

std::optional<double> readTypedNumber(const QString& text, const QLocale& locale) {
    const auto digits = typedDigits(text, locale);
    if (!digits) {
        return std::nullopt;
    }
    // The digits are rebuilt with a point, so the C locale reads them whatever the operator's
    // locale is.
    const QString plain = digits->second.isEmpty()
                              ? digits->first
                              : digits->first + QLatin1Char('.') + digits->second;
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

std::optional<qint64> readTypedWholeNumber(const QString& text, const QLocale& locale) {
    const auto digits = typedDigits(text, locale);
    // Any fraction digits refuse the text, even zeros: "12.0" is none, but "12." is 12.
    if (!digits || !digits->second.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    // A value too large for 64 bits clears `ok` and gives none.
    const qint64 value = digits->first.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace tessivane
