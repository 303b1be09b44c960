/*
 * Runs a query as well as opening the database, so compiling and executing SQL are tried too.
 */
#include "data/sqlite/SqliteProbe.h"

#include "data/sqlite/SqliteDatabase.h"

namespace tessivane {

void proveSqliteAvailable() {
    SqliteDatabase probe(QStringLiteral(":memory:"));
    probe.exec(QStringLiteral("SELECT 1"));
}

} // namespace tessivane
