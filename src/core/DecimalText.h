#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace tessivane {

// The shortest decimal text that reads back to `value`, in plain digits with at least one digit
// after the point ("12.0", "12.5", "0.1", "100000.0"; never an exponent).
QString shortestDecimal(double value);

// An amount as the stores take it and the confirmation shows it: two decimals ("19.00").
QString twoDecimals(double value);

// A decimal number typed or received as text (blanks around allowed, a point as the decimal
// separator); none when it does not parse or is not finite ("inf", "nan").
std::optional<double> parseDecimal(const QString& text);

// A number as an operator types it: plain ("12.50") or in `locale`'s way ("12,5" in Spanish),
// with grouping in threes ("1,234.50", "1.234,50"). A lone comma or point followed by other
// than three digits is the decimal separator in any locale ("12,5" is 12.5); followed by exactly
// three digits it is the decimal separator only where `locale` writes it so ("1,234" is 1234 in
// English, 1.234 in Spanish). Signs, exponents, letters, "inf" and "nan" do not read.
std::optional<double> readTypedNumber(const QString& text, const QLocale& locale = QLocale());
// A whole number of 0 or more as an operator types it, grouping in threes allowed.
std::optional<qint64> readTypedWholeNumber(const QString& text, const QLocale& locale = QLocale());

} // namespace tessivane
