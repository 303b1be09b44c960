#pragma once

#include "support/RawSqlite.h"

#include <QString>

namespace tessivane::test {

// Counts the rows written to `products` and `media` of a catalogue file from the moment it is
// made, whoever writes them: triggers on the file log every insert, update and delete.
class CatalogWrites {
public:
    explicit CatalogWrites(const QString& path);

    // How many rows of `table` ("products", "media") were written by `verb` ("INSERT",
    // "UPDATE", "DELETE").
    int count(const QString& table, const QString& verb);

private:
    RawSqlite _sql;
};

} // namespace tessivane::test
