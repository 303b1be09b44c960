/*
 * Converts pounds for display; formatting goes through the same conversion, so 10 in "kg" reads
 * "4.54".
 */
#include "services/WeightUnits.h"

namespace tessivane {

double convertWeight(double pounds, const QString& unit) {
    return unit == QLatin1String("kg") ? pounds * kKgPerLb : pounds;
}

QString formatWeight(double pounds, const QString& unit) {
    return QString::number(convertWeight(pounds, unit), 'f', 2);
}

} // namespace tessivane
