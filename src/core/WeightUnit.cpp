/*
 * Converts weights between pounds, ounces, kilograms and grams and formats them for display. Pairs
 * of metric units, and metric with ounces, are converted directly; the rest go through pounds. The
 * text-based overloads start from pounds and know just "kg" and the pound fallback.
 */
#include "core/WeightUnit.h"

namespace tessivane {

namespace {

bool isMetric(WeightUnit unit) {
    return unit == WeightUnit::kg || unit == WeightUnit::g;
}

// Expects kg or g; anything but kg is treated as grams.
double kilograms(WeightUnit metric) {
    return metric == WeightUnit::kg ? 1 : 0.001;
}

double perPound(WeightUnit unit) {
    switch (unit) {
    case WeightUnit::kg:
        return kKgPerLb;
    case WeightUnit::g:
        return kGramsPerLb;
    case WeightUnit::oz:
        return kOuncesPerLb;
    case WeightUnit::lb:
        break;
    }
    return 1;
}

} // namespace

QString weightUnitName(WeightUnit unit) {
    switch (unit) {
    case WeightUnit::kg:
        return QStringLiteral("kg");
    case WeightUnit::oz:
        return QStringLiteral("oz");
    case WeightUnit::g:
        return QStringLiteral("g");
    case WeightUnit::lb:
        break;
    }
    return QStringLiteral("lb");
}

std::optional<WeightUnit> weightUnitNamed(const QString& name) {
    for (const WeightUnit unit : {WeightUnit::lb, WeightUnit::kg, WeightUnit::oz, WeightUnit::g}) {
        if (name == weightUnitName(unit)) {
            return unit;
        }
    }
    return std::nullopt;
}

WeightUnit productWeightUnit(const QString& name) {
    return name == QLatin1String("kg") ? WeightUnit::kg : WeightUnit::lb;
}

double convertWeight(double value, WeightUnit from, WeightUnit to) {
    if (from == to) {
        return value;
    }
    if (isMetric(from) && isMetric(to)) {
        return from == WeightUnit::kg ? value * 1000 : value / 1000;
    }
    // Ounces skip the pound route because its rounded factor differs slightly: 16 oz gives
    // 453.59237 g here, against 453.592 g for 1 lb.
    if (isMetric(from) && to == WeightUnit::oz) {
        return value * kilograms(from) / kKgPerOunce;
    }
    if (from == WeightUnit::oz && isMetric(to)) {
        return value * kKgPerOunce / kilograms(to);
    }
    // One side is pounds by now, with a factor of 1: 2 lb becomes 2 / 1 * 0.453592 = 0.907184 kg,
    // and 32 oz becomes 32 / 16 * 1 = 2 lb.
    return value / perPound(from) * perPound(to);
}

double convertWeight(double pounds, const QString& unit) {
    return convertWeight(pounds, WeightUnit::lb, productWeightUnit(unit));
}

QString formatWeight(double pounds, const QString& unit) {
    return QString::number(convertWeight(pounds, unit), 'f', 2);
}

} // namespace tessivane
