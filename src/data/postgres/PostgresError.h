#pragma once

#include "core/AppError.h"

namespace tessivane {

// A failure reported by a PostgreSQL server or its client library: the SQLSTATE (empty when
// the failure is the connection's) and the server's message, which never holds the password.
class PostgresError : public AppError {
public:
    PostgresError(QString sqlState, const QString& message);

    const QString& sqlState() const { return _sqlState; }
    // Serialization failure or deadlock: the same transaction may go through when run again.
    bool retryable() const;
    // A unique constraint refused the row.
    bool uniqueViolation() const;

private:
    QString _sqlState;
};

} // namespace tessivane
