#pragma once

#include "data/RecordColumns.h"

#include <QString>

#include <optional>

namespace tessivane {

// A sale stands until its order is taken back (cancelled, refunded); the operator may then list
// the item again.
enum class SaleState { sold, cancelled, relisted };

QString nameOf(SaleState state);
std::optional<SaleState> saleStateFromName(const QString& name);

namespace columns {
template <> struct Codec<SaleState> : NamedCodec<SaleState, &saleStateFromName> {};
} // namespace columns

// One row of `sales`: a product sold by one order of a store, once.
struct Sale {
    qint64 id = 0;
    QString productId = {};
    QString storeConnectionId = {};
    // The store's id of the order, and the number its owner sees ("#1043").
    QString orderId = {};
    QString orderNumber = {};
    qint64 quantity = 0;
    SaleState state = SaleState::sold;
    qint64 soldAt = 0;
    // When the item was taken from its shelf; 0 while it waits there.
    qint64 pickedAt = 0;

    // The columns of `sales`, in table order.
    static const Columns<Sale>& columns();
    static Sale fromRow(const SqlStatement& row);

    bool operator==(const Sale&) const = default;
};

} // namespace tessivane
