#pragma once

#include <QString>
#include <QVariant>

struct sqlite3;

namespace tessivane::test {

// A direct sqlite3 connection to a test database file, for setting up old or odd rows and for
// reading back what the program wrote.
class RawSqlite {
public:
    explicit RawSqlite(const QString& path);
    ~RawSqlite();
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    void exec(const QString& sql);
    // The first column of the first row, or a null QVariant.
    QVariant scalar(const QString& sql);

private:
    sqlite3* _db = nullptr;
};

} // namespace tessivane::test
