#pragma once

#include "data/sql/SqlStatement.h"

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tessivane {

// One prepared SQLite statement. A cached statement is only reset when this handle goes away;
// an uncached one is finalized. INTEGER reads as a qlonglong, REAL a double, TEXT a QString,
// BLOB a QByteArray.
class SqliteStatement : public SqlStatement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, bool cached);
    ~SqliteStatement() override;

    SqliteStatement& bindAll(const QVariantList& values) override;
    SqliteStatement& bind(const char* name, const QVariant& value) override;
    bool step() override;
    QVariant value(const char* column) const override;
    QVariant valueAt(int index) const override;
    QString textAt(int index) const override;
    int columnCount() const override { return static_cast<int>(_names.size()); }
    QString columnName(int index) const override {
        return QString::fromStdString(_names.at(static_cast<std::size_t>(index)));
    }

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
