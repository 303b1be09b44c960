#pragma once

#include <QList>
#include <QStringList>

#include <functional>
#include <utility>

namespace tessivane {

class SqlDatabase;

// The index that keeps SKUs unique where the engine does (SqlDatabase::keepsSkusUnique).
inline constexpr const char* uniqueSkuIndex = "idx_products_sku_unique";

// Brings a connection's file to the current schema: creates a new file, upgrades an older one,
// and adds the look-up indexes. Runs in one transaction.
void migrateToCurrentSchema(SqlDatabase& db, int targetVersion);

// The catalogue's tables, in schema order (a table whose rows name another's comes after it).
const QStringList& catalogueTables();
// Those whose "id" the database gives (INTEGER PRIMARY KEY AUTOINCREMENT).
const QStringList& tablesWithGivenIds();

// Copies every row of every table of `from` (a catalogue at the current schema) into `to`
// (one at the same schema that holds no row: else "server_not_empty", nothing written), in one
// transaction of `to`, each store's protected credentials passed through `credentials` (from
// `from`'s key to `to`'s); gives the rows copied, by table.
QList<std::pair<QString, qint64>>
copyCatalogueIn(SqlDatabase& from, SqlDatabase& to,
                const std::function<QString(const QString& stored)>& credentials);

// Fails with "catalogue_too_new:<found>:<known>" when a newer program wrote the file (its
// schema version is above `knownVersion`); reads only.
void refuseNewerSchema(SqlDatabase& db, int knownVersion);

} // namespace tessivane
