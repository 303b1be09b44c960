#pragma once

#include "core/AppError.h"

struct sqlite3;

namespace tessivane {

// A failure reported by SQLite; the code is SQLite's own message for it.
class SqliteError : public AppError {
public:
    SqliteError(int resultCode, const QString& message);

    // Builds the error from the connection's last error.
    static SqliteError fromConnection(sqlite3* db, int resultCode);

    int resultCode() const { return _resultCode; }

private:
    int _resultCode;
};

} // namespace tessivane
