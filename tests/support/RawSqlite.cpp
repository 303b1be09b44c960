/*
 * Opens its own SQLite connection to a database file, held for the life of the object, and runs
 * plain SQL on it. Failures to open, prepare or execute are thrown as std::runtime_error with
 * SQLite's message.
 */
#include "support/RawSqlite.h"

#include <sqlite3.h>
#include <stdexcept>

namespace tessivane::test {

RawSqlite::RawSqlite(const QString& path) {
    if (sqlite3_open(path.toUtf8().constData(), &_db) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(_db));
    }
    // Waits up to 5 seconds for a lock held by another connection instead of failing at once.
    sqlite3_busy_timeout(_db, 5000);
}

RawSqlite::~RawSqlite() {
    sqlite3_close(_db);
}

void RawSqlite::exec(const QString& sql) {
    char* message = nullptr;
    if (sqlite3_exec(_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied before sqlite3_free() releases the message.
        const std::string text = message != nullptr ? message : "sqlite error";
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

QVariant RawSqlite::scalar(const QString& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(_db));
    }
    QVariant result;
    // Reads the first column of the first row only. No row, a NULL or a blob leaves the result an
    // invalid QVariant.
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_INTEGER:
            result = static_cast<qlonglong>(sqlite3_column_int64(stmt, 0));
            break;
        case SQLITE_FLOAT:
            result = sqlite3_column_double(stmt, 0);
            break;
        case SQLITE_TEXT:
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            break;
        default:
            break;
        }
    }
    // A statement left open would keep sqlite3_close() from closing the connection.
    sqlite3_finalize(stmt);
    return result;
}

} // namespace tessivane::test
