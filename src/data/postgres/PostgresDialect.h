#pragma once

#include <QString>
#include <QStringList>

namespace tessivane {

// The catalogue's SQL as written for SQLite, in PostgreSQL's words: one schema description and
// one set of queries serve both engines.
struct PostgresQuery {
    QString sql;
    // The name of each named parameter (":name") in the order of its "$n"; empty when the
    // query numbers its parameters.
    QStringList names;
};

// Parameters "?", "?N" and ":name" become "$n" (outside quoted text), the two-argument scalar
// MAX(a, b) and MIN(a, b) become GREATEST and LEAST, and LIKE (which ignores the case of ASCII
// letters in SQLite) ILIKE, and rowid (the order rows were written in) ctid.
PostgresQuery postgresQuery(const QString& sql);

// Table definitions: INTEGER PRIMARY KEY AUTOINCREMENT becomes BIGSERIAL PRIMARY KEY, INTEGER
// BIGINT, REAL DOUBLE PRECISION, BLOB BYTEA, and WITHOUT ROWID goes.
QString postgresSchema(const QString& sql);

} // namespace tessivane
