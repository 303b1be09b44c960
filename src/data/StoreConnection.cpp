/*
 * Converts store connections to and from maps and database rows through one shared column table,
 * so a column changed there changes reading and writing together.
 */
#include "data/StoreConnection.h"

namespace tessivane {

const Columns<StoreConnection>& StoreConnection::columns() {
    using S = StoreConnection;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; label alone is not marked required.
    static const Columns<StoreConnection> table{
        column("id", &S::id, Presence::required),
        column("platform", &S::platform, Presence::required),
        column("label", &S::label),
        column("base_url", &S::baseUrl, Presence::required),
        column("credentials_json", &S::credentialsJson, Presence::required),
        column("created_at", &S::createdAt, Presence::required),
    };
    return table;
}

StoreConnection StoreConnection::fromMap(const QVariantMap& map) {
    return readRecord(columns(), map);
}

StoreConnection StoreConnection::fromRow(const SqlStatement& row) {
    return readRecord(columns(), row);
}

QString StoreConnection::choiceLabel() const {
    return label + QStringLiteral(" (") + displayNameOf(platform) + QLatin1Char(')');
}

// The columns include credentials_json, so handle the map as carefully as the record.
QVariantMap StoreConnection::toMap() const {
    return recordToMap(columns(), *this);
}

} // namespace tessivane
