#pragma once

#include <QString>

#include <optional>

namespace tessivane {

// The units the program weighs in. The scale speaks pounds; products are kept in pounds or
// kilograms; the operator sets the change threshold in grams; the marketplace exchanges
// ounces.
enum class WeightUnit { lb, kg, oz, g };

inline constexpr double kKgPerLb = 0.453592;
inline constexpr double kGramsPerLb = 453.592;
inline constexpr double kOuncesPerLb = 16;
// The marketplace's ounce against the metric units.
inline constexpr double kKgPerOunce = 0.028349523125;

// "lb", "kg", "oz" or "g".
QString weightUnitName(WeightUnit unit);
// The unit of that name; none for any other text.
std::optional<WeightUnit> weightUnitNamed(const QString& name);
// The unit a product or the operator weighs in: kilograms for "kg", pounds for anything else.
WeightUnit productWeightUnit(const QString& name);

// `value` in `from` expressed in `to`. Pounds and ounces meet at 16; the metric units meet
// pounds at 0.453592 kg and ounces at 0.028349523125 kg.
double convertWeight(double value, WeightUnit from, WeightUnit to);
// Pounds from the scale in the product unit named `unit` ("kg" converts, anything else stays
// pounds), and that value written with exactly two decimals.
double convertWeight(double pounds, const QString& unit);
QString formatWeight(double pounds, const QString& unit);

} // namespace tessivane
