#pragma once

namespace tessivane {

class SqliteDatabase;

// Brings a connection's file to the current schema: creates a new file, upgrades an older one,
// and adds the look-up indexes. Runs in one transaction.
void migrateToCurrentSchema(SqliteDatabase& db, int targetVersion);

} // namespace tessivane
