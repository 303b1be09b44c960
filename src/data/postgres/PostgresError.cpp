/*
 * Turns a server's failure into the program's error code and tells which failures are worth
 * running again.
 */
#include "data/postgres/PostgresError.h"

#include "data/DatabaseSchema.h"

namespace tessivane {

// The base is built before _sqlState, so the state is compared before it is moved from.
// simplified() brings a message of several lines onto one.
PostgresError::PostgresError(QString sqlState, const QString& message, const QString& constraint)
    : AppError(sqlState == QLatin1String("23505") && constraint == QLatin1String(uniqueSkuIndex)
                   ? QStringLiteral("sku_taken")
                   : QStringLiteral("database_server:") + message.simplified())
    , _sqlState(std::move(sqlState)) {}

bool PostgresError::retryable() const {
    return _sqlState == QLatin1String("40001") || _sqlState == QLatin1String("40P01");
}

} // namespace tessivane
