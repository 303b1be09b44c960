#pragma once

namespace tessivane {

// Proves that SQLite works in this process by opening and closing an in-memory database.
// Throws SqliteError when it does not.
void proveSqliteAvailable();

} // namespace tessivane
