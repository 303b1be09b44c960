/*
 * Reads one order of a store's JSON answer into a StoreOrder, with the member names that differ by
 * platform passed in. Faults in the order itself (no id, no time, too many lines) drop it whole,
 * while a faulty line drops only that line. Either way a text goes into the caller's problem list,
 * which is appended to and not cleared here.
 */
#include "connectors/StoreOrders.h"

#include "core/Json.h"

#include <QDateTime>
#include <QTimeZone>

namespace tessivane {

namespace {

// The most lines one order may bring; a longer one is refused whole as unreadable.
constexpr qsizetype kMaxLinesPerOrder = 1000;

// Takes a JSON integer or a text holding one: 2 and "2" give 2, while 2.5 and "2.5" give none.
// Zero and negative numbers pass here and are turned away by readOrder.
std::optional<qint64> wholeQuantity(const Json& value) {
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(value.get<std::string>()).toLongLong(&ok);
        if (ok) {
            return n;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<qint64> orderTimeOf(const Json& value, bool zonelessIsUtc) {
    const QString text = jsonText(value);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid()) {
        return std::nullopt;
    }
    // Qt reads a text without a zone as local time. Setting the zone keeps the clock reading, so
    // "2026-12-30T10:15:00" becomes 10:15 UTC whatever the machine's own zone is.
    if (time.timeSpec() == Qt::LocalTime) {
        if (!zonelessIsUtc) {
            return std::nullopt;
        }
        time.setTimeZone(QTimeZone::utc());
    }
    return time.toMSecsSinceEpoch();
}

std::optional<StoreOrder> readOrder(const Json& order, const OrderFields& fields,
                                    QStringList& problems) {
    const auto id = jsonPositiveId(order);
    // Read before the id is checked, so that the problem text can name an order that has no id.
    const QString label = jsonMemberText(order, fields.number).value_or(QString());
    if (!id) {
        problems
            << QStringLiteral("order %1: no id").arg(label.isEmpty() ? QStringLiteral("?") : label);
        return std::nullopt;
    }
    StoreOrder read;
    read.id = QString::number(*id);
    read.number = label.isEmpty() ? read.id : label;
    const std::optional<qint64> updated =
        order.is_object() && order.contains(fields.updatedAt)
            ? orderTimeOf(order[fields.updatedAt], fields.zonelessIsUtc)
            : std::nullopt;
    if (!updated) {
        problems << QStringLiteral("order %1: no time of change").arg(read.number);
        return std::nullopt;
    }
    read.updatedAt = *updated;
    // Stands in when the order has no list of lines. It needs a name because `items` is a
    // reference that has to stay valid through the loop below.
    const Json empty = Json::array();
    const Json& items = order.contains("line_items") && order["line_items"].is_array()
                            ? order["line_items"]
                            : empty;
    // Checked before the loop, so 1001 lines give one problem and no order, not an order cut to
    // its first 1000 lines.
    if (items.size() > static_cast<size_t>(kMaxLinesPerOrder)) {
        problems << QStringLiteral("order %1: %2 lines, more than %3")
                        .arg(read.number)
                        .arg(items.size())
                        .arg(kMaxLinesPerOrder);
        return std::nullopt;
    }
    for (const Json& item : items) {
        const QString sku = jsonMemberText(item, "sku").value_or(QString()).trimmed();
        const std::optional<qint64> quantity = item.is_object() && item.contains("quantity")
                                                   ? wholeQuantity(item["quantity"])
                                                   : std::nullopt;
        if (sku.isEmpty()) {
            problems << QStringLiteral("order %1: a line without SKU").arg(read.number);
            // Only this line is lost. An order whose lines are all unreadable is still returned,
            // with an empty list.
            continue;
        }
        if (!quantity || *quantity <= 0) {
            problems << QStringLiteral("order %1: %2 with quantity %3")
                            .arg(read.number, sku,
                                 item.is_object() && item.contains("quantity")
                                     ? jsonText(item["quantity"])
                                     : QStringLiteral("none"));
            continue;
        }
        // A SKU on two lines of one order is one sale of both quantities.
        auto same = std::find_if(read.lines.begin(), read.lines.end(),
                                 [&](const OrderLine& line) { return line.sku == sku; });
        // Two lines of SKU "A-1" with 2 and 3 pieces become one line of 5. The SKUs are compared
        // trimmed and with letter case.
        if (same != read.lines.end()) {
            same->quantity += *quantity;
        } else {
            read.lines.append({sku, *quantity});
        }
    }
    return read;
}

} // namespace tessivane
