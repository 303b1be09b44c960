/*
 * Reads sales from their rows and translates the sale state to and from its stored name. The
 * state's codec uses the lookup here, so an unknown state fails the read.
 */
#include "data/Sale.h"

#include "core/EnumNames.h"

#include <array>

namespace tessivane {

namespace {

// SQL in SaleRows.cpp writes and compares 'cancelled' and 'relisted' as literal text, so a name
// changed here must change there too.
constexpr std::array<std::pair<SaleState, const char*>, 3> kStates{{
    {SaleState::sold, "sold"},
    {SaleState::cancelled, "cancelled"},
    {SaleState::relisted, "relisted"},
}};

} // namespace

QString nameOf(SaleState state) {
    return nameIn(kStates, state);
}

std::optional<SaleState> saleStateFromName(const QString& name) {
    return valueIn(kStates, name);
}

const Columns<Sale>& Sale::columns() {
    using S = Sale;
    // A NULL picked_at reads as 0, the value that means the item still waits on its shelf.
    static const Columns<Sale> table{
        column("id", &S::id, Presence::required),
        column("product_id", &S::productId, Presence::required),
        column("store_connection_id", &S::storeConnectionId, Presence::required),
        column("order_id", &S::orderId, Presence::required),
        column("order_number", &S::orderNumber),
        column("quantity", &S::quantity, Presence::required),
        column("state", &S::state, Presence::required),
        column("sold_at", &S::soldAt, Presence::required),
        column("picked_at", &S::pickedAt),
    };
    return table;
}

Sale Sale::fromRow(const SqlStatement& row) {
    return readRecord(columns(), row);
}

} // namespace tessivane
