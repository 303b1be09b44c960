/*
 * Maps product records to and from rows and variant maps through one shared column table, and
 * makes changed copies of a product. The table decides both which columns are read and what a NULL
 * becomes, so a new field has to be added there to be loaded or stored.
 */
#include "data/LocalProduct.h"

namespace tessivane {

const Columns<LocalProduct>& LocalProduct::columns() {
    using P = LocalProduct;
    // The store connection is an optional member, so its NULL stays none. Other columns not marked
    // required fall back to a default product's value: a NULL weight_unit reads as "lb" and a NULL
    // stock as 1.
    static const Columns<LocalProduct> table{
        column("id", &P::id, Presence::required),
        column("store_connection_id", &P::storeConnectionId),
        column("sku", &P::sku),
        column("location_code", &P::locationCode),
        column("title", &P::title),
        column("description", &P::description),
        column("price", &P::price),
        column("msrp", &P::msrp),
        column("weight", &P::weight),
        column("weight_unit", &P::weightUnit),
        column("category", &P::category),
        column("brand", &P::brand),
        column("size", &P::size),
        column("color", &P::color),
        column("stock", &P::stock),
        column("status", &P::status),
        column("remote_id", &P::remoteId),
        column("last_error", &P::lastError),
        column("created_at", &P::createdAt, Presence::required),
        column("updated_at", &P::updatedAt, Presence::required),
        column("version", &P::version),
    };
    return table;
}

LocalProduct LocalProduct::copyWith(const Changes& changes) const {
    LocalProduct next = *this;
    // The member is itself optional, so an absent change means "keep": a copy can move to another
    // store connection but cannot go back to none.
    if (changes.storeConnectionId) {
        next.storeConnectionId = changes.storeConnectionId;
    }
    // A value that is present wins even when it is empty, so passing an empty lastError clears the
    // old error, while leaving it out keeps it. The version is carried over unchanged.
    next.status = changes.status.value_or(status);
    next.remoteId = changes.remoteId.value_or(remoteId);
    next.lastError = changes.lastError.value_or(lastError);
    next.createdAt = changes.createdAt.value_or(createdAt);
    next.updatedAt = changes.updatedAt.value_or(updatedAt);
    return next;
}

LocalProduct LocalProduct::fromMap(const QVariantMap& map) {
    return readRecord(columns(), map);
}

LocalProduct LocalProduct::fromRow(const SqlStatement& row) {
    return readRecord(columns(), row);
}

QVariantMap LocalProduct::toMap() const {
    return recordToMap(columns(), *this);
}

} // namespace tessivane
