#pragma once

#include <QVariant>
#include <QVariantList>

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tessivane {

// One prepared statement. A cached statement is only reset when this handle goes away; an
// uncached one is finalized.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, bool cached);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds the values to ?1, ?2, … in order. A null QVariant binds NULL.
    SqliteStatement& bindAll(const QVariantList& values);
    // Binds `value` to the named parameter ":<name>", which the statement must have.
    SqliteStatement& bind(const char* name, const QVariant& value);
    // Advances to the next row; false when the statement is done.
    bool step();
    // Runs the statement to completion, ignoring any rows.
    void run();

    // Column of the current row by name: NULL is a null QVariant, INTEGER a qlonglong,
    // REAL a double, TEXT a QString, BLOB a QByteArray. An unknown name gives a null QVariant.
    QVariant value(const char* column) const;
    QVariant valueAt(int index) const;
    // The column as text without a QVariant between (the fast path for long id lists); empty
    // for NULL.
    QString textAt(int index) const;

private:
    int indexOf(const char* column) const;
    void bindSlot(int slot, const QVariant& value);

    sqlite3* _db;
    sqlite3_stmt* _stmt;
    bool _cached;
    std::vector<std::string> _names;
    mutable std::size_t _nextHint = 0;
};

} // namespace tessivane
