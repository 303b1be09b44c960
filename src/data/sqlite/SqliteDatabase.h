#pragma once

#include "data/sqlite/SqliteStatement.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace tessivane {

// One open SQLite connection. Not thread-safe: a connection is used from one thread at a time.
class SqliteDatabase {
public:
    // Opens or creates the file; ":memory:" opens a private in-memory database.
    explicit SqliteDatabase(const QString& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs one or more statements without parameters.
    void exec(const QString& sql);
    // Prepares a statement. Cached statements are kept for the life of the connection; use
    // cached = false for text that varies with the input (IN lists).
    std::unique_ptr<SqliteStatement> prepare(const QString& sql, bool cached = true);
    // How a commit reaches the disk. The connection syncs every commit (synchronous FULL); a
    // relaxed commit skips its own sync (synchronous NORMAL) and is synced by the next full one,
    // since the write-ahead log keeps commits in order. It survives the program's crash, not the
    // machine's: use it only for what the program can learn again (what a store answered, where
    // a job stands).
    enum class Durability { full, relaxed };
    // Runs `work` inside BEGIN IMMEDIATE … COMMIT; any exception rolls back and propagates.
    void transaction(const std::function<void()>& work) { transaction(Durability::full, work); }
    void transaction(Durability durability, const std::function<void()>& work);

    // Rows the last INSERT, UPDATE or DELETE changed.
    qint64 changes() const;
    int userVersion();
    void setUserVersion(int version);

private:
    sqlite3* _db = nullptr;
    QHash<QString, sqlite3_stmt*> _cache;
};

} // namespace tessivane
