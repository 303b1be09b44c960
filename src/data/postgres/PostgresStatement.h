#pragma once

#include "data/postgres/PostgresDialect.h"
#include "data/sql/SqlStatement.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <optional>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace tessivane {

class PostgresError;

// The failure of `result` (or, without one, of the connection) as a PostgresError.
PostgresError postgresErrorOf(PGconn* connection, const PGresult* result);

// One statement on a PostgreSQL connection: sent with its parameters at the first step, its
// rows then read one by one. Integers read as qlonglong, floating numbers as double, booleans
// as 0 or 1, bytea as QByteArray, anything else as text.
class PostgresStatement : public SqlStatement {
public:
    // `prepared` names the statement the server prepared for the query (empty: sent whole).
    PostgresStatement(PGconn* connection, qint64* changes, PostgresQuery query,
                      QByteArray prepared = {});
    ~PostgresStatement() override;

    PostgresStatement& bindAll(const QVariantList& values) override;
    PostgresStatement& bind(const char* name, const QVariant& value) override;
    bool step() override;
    QVariant value(const char* column) const override;
    QVariant valueAt(int index) const override;
    QString textAt(int index) const override;
    int columnCount() const override;
    QString columnName(int index) const override;

private:
    void _send();
    // The parameter `slot` (from 0) as the server takes it.
    void _set(qsizetype slot, const QVariant& value);

    PGconn* _connection;
    qint64* _changes;
    PostgresQuery _query;
    QByteArray _prepared;
    // Each parameter as text (bytes for bytea), none for NULL.
    QList<std::optional<QByteArray>> _values;
    QList<bool> _binary;
    PGresult* _result = nullptr;
    // The result's columns by name, read once per result (a record reads each by name).
    QHash<QByteArray, int> _columns;
    int _row = -1;
};

} // namespace tessivane
