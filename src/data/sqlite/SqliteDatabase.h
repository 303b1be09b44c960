#pragma once

#include "data/sql/SqlDatabase.h"
#include "data/sqlite/SqliteStatement.h"

#include <QHash>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace tessivane {

// One open SQLite connection. The connection syncs every commit (synchronous FULL); a relaxed
// commit skips its own sync (synchronous NORMAL) and is synced by the next full one, since the
// write-ahead log keeps commits in order. A transaction begins IMMEDIATE.
class SqliteDatabase : public SqlDatabase {
public:
    // Opens or creates the file; ":memory:" opens a private in-memory database.
    explicit SqliteDatabase(const QString& path);
    ~SqliteDatabase() override;

    void exec(const QString& sql) override;
    qint64 changes() const override;
    int userVersion() override;
    void setUserVersion(int version) override;

protected:
    std::unique_ptr<SqlStatement> prepareStatement(const QString& sql, bool cached) override;
    void runTransaction(Durability durability, const std::function<void()>& work) override;

private:
    sqlite3* _db = nullptr;
    QHash<QString, sqlite3_stmt*> _cache;
};

} // namespace tessivane
