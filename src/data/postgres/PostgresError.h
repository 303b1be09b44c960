#pragma once

#include "core/AppError.h"

namespace tessivane {

// A failure reported by a PostgreSQL server or its client library: the SQLSTATE (empty when
// the failure is the connection's) and the server's message, which never holds the password.
class PostgresError : public AppError {
public:
    // A refusal of the unique SKU index is "sku_taken"; any other "database_server:<message>".
    PostgresError(QString sqlState, const QString& message, const QString& constraint = {});

    const QString& sqlState() const { return _sqlState; }
    // Serialization failure or deadlock: the same transaction may go through when run again.
    bool retryable() const;

private:
    QString _sqlState;
};

} // namespace tessivane
