#include "data/postgres/PostgresError.h"

namespace tessivane {

PostgresError::PostgresError(QString sqlState, const QString& message)
    : AppError(QStringLiteral("database_server:") + message.simplified())
    , _sqlState(std::move(sqlState)) {}

bool PostgresError::retryable() const {
    return _sqlState == QLatin1String("40001") || _sqlState == QLatin1String("40P01");
}

bool PostgresError::uniqueViolation() const {
    return _sqlState == QLatin1String("23505");
}

} // namespace tessivane
