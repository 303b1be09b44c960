/*
 * Turns a filter choice into a time bound, and a filter's text name into the choice.
 */
#include "core/DateFilter.h"

namespace tessivane {

std::optional<qint64> updatedAfterMs(DateFilter filter, const QDateTime& now) {
    const QDateTime local = now.toLocalTime();
    switch (filter) {
    case DateFilter::all:
        return std::nullopt;
    case DateFilter::today:
        // Midnight is taken in local time, so "today" follows the operator's calendar day.
        return QDateTime(local.date(), QTime(0, 0)).toMSecsSinceEpoch();
    case DateFilter::days7:
        // Seven times 86400 seconds of elapsed time, so the bound keeps the time of day of `now`
        // except across a clock change.
        return local.toMSecsSinceEpoch() - qint64(604800) * 1000;
    case DateFilter::days30:
        break;
    }
    return local.toMSecsSinceEpoch() - qint64(2592000) * 1000;
}

std::optional<DateFilter> dateFilterFromName(const QString& name) {
    if (name == QLatin1String("all")) {
        return DateFilter::all;
    }
    if (name == QLatin1String("today")) {
        return DateFilter::today;
    }
    if (name == QLatin1String("7d")) {
        return DateFilter::days7;
    }
    if (name == QLatin1String("30d")) {
        return DateFilter::days30;
    }
    return std::nullopt;
}

} // namespace tessivane
