#pragma once

#include "core/Json.h"
#include "data/StoreOrder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessivane {

// A page of the orders changed since a time.
struct OrderPage {
    QList<StoreOrder> orders = {};
    // What could not be read, for the sync's report: an order without an id or a time, a line
    // without a SKU or with a quantity that is no whole number above 0.
    QStringList problems = {};
    // What asks for the next page; none on the last.
    std::optional<QString> next = {};
};

// Where a platform keeps an order's members.
struct OrderFields {
    // The number the owner sees.
    const char* number = "number";
    // The time of the last change.
    const char* updatedAt = "updated_at";
    // A time without a zone is UTC (WooCommerce's "_gmt" members); else it is refused.
    bool zonelessIsUtc = false;
};

// A store's time ("2026-12-30T10:15:00-05:00", or zoneless where that means UTC) in
// milliseconds since the epoch.
std::optional<qint64> orderTimeOf(const Json& value, bool zonelessIsUtc);
// The order's id, number, time and lines; the state is the platform's to say. None, with a
// problem, when it has no id or time or too many lines; a line that cannot be read is left out
// with a problem, and a SKU on two lines is one line of both quantities.
std::optional<StoreOrder> readOrder(const Json& order, const OrderFields& fields,
                                    QStringList& problems);

} // namespace tessivane
