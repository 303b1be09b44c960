/*
 * Pairs a SQLite result code with a message, taken from the connection if there is one and
 * otherwise from the code alone. The message is copied, so the error outlives the connection.
 */
#include "data/sqlite/SqliteError.h"

#include <sqlite3.h>

namespace tessivane {

SqliteError::SqliteError(int resultCode, const QString& message)
    : AppError(message)
    , _resultCode(resultCode) {}

SqliteError SqliteError::fromConnection(sqlite3* db, int resultCode) {
    const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode);
    return SqliteError(resultCode, QString::fromUtf8(message));
}

} // namespace tessivane
