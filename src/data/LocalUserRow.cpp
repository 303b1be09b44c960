/*
 * Converts local accounts between rows, variant maps and the struct through one column table.
 */
#include "data/LocalUserRow.h"

namespace tessivane {

const Columns<LocalUserRow>& LocalUserRow::columns() {
    using U = LocalUserRow;
    // The name alone may be NULL and then reads as empty; a NULL email, for example, throws
    // "malformed_row:email".
    static const Columns<LocalUserRow> table{
        column("id", &U::id, Presence::required),
        column("email", &U::email, Presence::required),
        column("password_hash", &U::passwordHash, Presence::required),
        column("name", &U::name),
        column("created_at", &U::createdAt, Presence::required),
        column("updated_at", &U::updatedAt, Presence::required),
    };
    return table;
}

LocalUserRow LocalUserRow::fromMap(const QVariantMap& map) {
    return readRecord(columns(), map);
}

LocalUserRow LocalUserRow::fromRow(const SqlStatement& row) {
    return readRecord(columns(), row);
}

QVariantMap LocalUserRow::toMap() const {
    // The map carries password_hash as well, so handle it with the same care as the row.
    return recordToMap(columns(), *this);
}

} // namespace tessivane
