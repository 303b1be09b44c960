#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace tessivane {

// The product list's date filter.
enum class DateFilter { all, today, days7, days30 };

// The lower bound for `updated_at` (milliseconds since the epoch) at `now`: none for all,
// local midnight for today, now less 7 or 30 days.
std::optional<qint64> updatedAfterMs(DateFilter filter, const QDateTime& now);

// "today", "7d", "30d" (and "all"); none for any other text.
std::optional<DateFilter> dateFilterFromName(const QString& name);

} // namespace tessivane
