/*
 * Holds one SQLite connection together with the statements prepared on it. Cached statements are
 * kept by their SQL text and belong to the connection, which finalizes them before it closes.
 * Transactions take the write lock at their start and can trade the sync of a commit for speed.
 */
#include "data/sqlite/SqliteDatabase.h"

#include "data/sqlite/SqliteError.h"

#include <QScopeGuard>

#include <sqlite3.h>

namespace tessivane {

SqliteDatabase::SqliteDatabase(const QString& path) {
    // One thread at a time uses a connection, so SQLite's own per-call locking is left off.
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite may give a handle even when opening fails, and the error text is read from it
        // before it is closed. The destructor does not run after a constructor throws, so it is
        // closed here.
        const SqliteError error = SqliteError::fromConnection(_db, rc);
        sqlite3_close_v2(_db);
        _db = nullptr;
        throw error;
    }
    sqlite3_extended_result_codes(_db, 1);
}

SqliteDatabase::~SqliteDatabase() {
    for (sqlite3_stmt* stmt : std::as_const(_cache)) {
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(_db);
}

void SqliteDatabase::exec(const QString& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // The message is copied before SQLite's own buffer is freed.
        const QString text = QString::fromUtf8(message != nullptr ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        throw SqliteError(rc, text);
    }
}

std::unique_ptr<SqlStatement> SqliteDatabase::prepareStatement(const QString& sql, bool cached) {
    if (cached) {
        if (sqlite3_stmt* stmt = _cache.value(sql, nullptr)) {
            // Preparing the same text again wraps the same sqlite3_stmt, so one use must be over
            // before the next begins.
            return std::make_unique<SqliteStatement>(_db, stmt, true);
        }
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    // The flag tells SQLite that the statement will be kept for long.
    const int rc = sqlite3_prepare_v3(_db, text.constData(), static_cast<int>(text.size()),
                                      cached ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        throw SqliteError::fromConnection(_db, rc);
    }
    if (cached) {
        _cache.insert(sql, stmt);
    }
    return std::make_unique<SqliteStatement>(_db, stmt, cached);
}

void SqliteDatabase::runTransaction(Durability durability, const std::function<void()>& work) {
    const bool relaxed = durability == Durability::relaxed;
    if (relaxed) {
        // SQLite does not change this setting inside a transaction, so it is set before BEGIN and
        // restored after COMMIT or ROLLBACK.
        exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }
    // The connection syncs every commit again, however this one ends.
    const auto restore = qScopeGuard([&] {
        if (relaxed) {
            sqlite3_exec(_db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        }
    });
    // Takes the write lock now, so a busy database fails before any work is done. It stands
    // outside the try: if it fails, there is nothing of its own to roll back.
    exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        work();
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // Its result is ignored, so the first exception is the one that propagates. A failed
        // COMMIT comes here too.
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

qint64 SqliteDatabase::changes() const {
    return sqlite3_changes64(_db);
}

int SqliteDatabase::userVersion() {
    auto stmt = prepare(QStringLiteral("PRAGMA user_version"), false);
    return stmt->step() ? stmt->valueAt(0).toInt() : 0;
}

void SqliteDatabase::setUserVersion(int version) {
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

} // namespace tessivane
