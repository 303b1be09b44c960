/*
 * Installs triggers in the database file itself, so that writes made through other connections are
 * logged too, and counts the logged rows on request.
 */
#include "support/CatalogWrites.h"

#include <QVariant>

namespace tessivane::test {

CatalogWrites::CatalogWrites(const QString& path)
    : _sql(path) {
    _sql.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS test_writes (tbl TEXT, verb TEXT)"));
    // The log table and triggers stay in the file, so rows from an earlier counter are dropped
    // first.
    _sql.exec(QStringLiteral("DELETE FROM test_writes"));
    for (const QString& table : {QStringLiteral("products"), QStringLiteral("media")}) {
        for (const QString& verb :
             {QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE")}) {
            // SQLite fires triggers once per affected row, so one UPDATE touching three products
            // counts as 3.
            _sql.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS test_%1_%2 AFTER %2 ON %1 "
                                     "BEGIN INSERT INTO test_writes VALUES ('%1', '%2'); END")
                          .arg(table, verb));
        }
    }
}

int CatalogWrites::count(const QString& table, const QString& verb) {
    return _sql
        .scalar(QStringLiteral("SELECT COUNT(*) FROM test_writes WHERE tbl = '%1' AND verb = '%2'")
                    .arg(table, verb))
        .toInt();
}

} // namespace tessivane::test
