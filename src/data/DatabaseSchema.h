#pragma once

namespace tessivane {

class SqlDatabase;

// Brings a connection's file to the current schema: creates a new file, upgrades an older one,
// and adds the look-up indexes. Runs in one transaction.
void migrateToCurrentSchema(SqlDatabase& db, int targetVersion);

// Fails with "catalogue_too_new:<found>:<known>" when a newer program wrote the file (its
// schema version is above `knownVersion`); reads only.
void refuseNewerSchema(SqlDatabase& db, int knownVersion);

} // namespace tessivane
