#include "data/Listing.h"

namespace tessivane {

const Columns<Listing>& Listing::columns() {
    using L = Listing;
    static const Columns<Listing> table{
        column("product_id", &L::productId, Presence::required),
        column("store_connection_id", &L::storeConnectionId, Presence::required),
        column("remote_id", &L::remoteId),
        column("status", &L::status, Presence::required),
        column("last_error", &L::lastError),
        column("updated_at", &L::updatedAt, Presence::required),
    };
    return table;
}

Listing Listing::fromRow(const SqlStatement& row) {
    return readRecord(columns(), row);
}

} // namespace tessivane
