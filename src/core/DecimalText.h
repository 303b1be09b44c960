#pragma once

#include <QString>

#include <optional>

namespace tessivane {

// The shortest decimal text that reads back to `value`, in plain digits with at least one digit
// after the point ("12.0", "12.5", "0.1", "100000.0"; never an exponent).
QString shortestDecimal(double value);

// A decimal number typed or received as text (blanks around allowed, a point as the decimal
// separator); none when it does not parse or is not finite ("inf", "nan").
std::optional<double> parseDecimal(const QString& text);

} // namespace tessivane
