#pragma once

#include <QList>
#include <QString>

namespace tessivane {

// One line of an order as the store gave it.
struct OrderLine {
    QString sku = {};
    qint64 quantity = 0;

    bool operator==(const OrderLine&) const = default;
};

// An order the store reports: a sale, or one taken back (cancelled, refunded, voided), or one
// not yet settled (awaiting payment), which counts once it is.
struct StoreOrder {
    enum class State { sold, cancelled, pending };
    QString id = {};
    // The number the shop shows its owner ("#1043").
    QString number = {};
    State state = State::pending;
    // When the store last changed it, in milliseconds since the epoch (UTC).
    qint64 updatedAt = 0;
    QList<OrderLine> lines = {};

    bool operator==(const StoreOrder&) const = default;
};

} // namespace tessivane
