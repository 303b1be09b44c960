#pragma once

#include <QString>

namespace tessivane {

// The scale speaks pounds; the operator reads "lb" or "kg", and sets the change threshold in
// grams.
inline constexpr double kKgPerLb = 0.453592;
inline constexpr double kGramsPerLb = 453.592;

// Pounds in `unit` ("kg" converts, anything else stays pounds), and that value written with
// exactly two decimals.
double convertWeight(double pounds, const QString& unit);
QString formatWeight(double pounds, const QString& unit);

} // namespace tessivane
