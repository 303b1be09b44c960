/*
 * Binds, runs and reads one prepared statement, throwing SqliteError when SQLite reports a failed
 * bind or step. Values are bound first, by position or name, and both ways end in bindSlot; step
 * then moves to a row, which the readers look at. The first row also fills the column names, on
 * which lookup by name and the column count depend.
 */
#include "data/sqlite/SqliteStatement.h"

#include "data/sqlite/SqliteError.h"

#include <sqlite3.h>

namespace tessivane {

SqliteStatement::SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, bool cached)
    : _db(db)
    , _stmt(stmt)
    , _cached(cached) {}

SqliteStatement::~SqliteStatement() {
    // A cached statement lives on for its next user, so its run is ended and its bindings are
    // dropped; a reset alone would keep them.
    if (_cached) {
        sqlite3_reset(_stmt);
        sqlite3_clear_bindings(_stmt);
    } else {
        sqlite3_finalize(_stmt);
    }
}

SqliteStatement& SqliteStatement::bindAll(const QVariantList& values) {
    // Parameters count from 1, so values[0] goes to parameter 1. A value too many makes bindSlot
    // throw; a parameter left unbound reads as NULL.
    for (int i = 0; i < values.size(); ++i) {
        bindSlot(i + 1, values.at(i));
    }
    return *this;
}

SqliteStatement& SqliteStatement::bind(const char* name, const QVariant& value) {
    const QByteArray parameter = QByteArray(":") + name;
    const int slot = sqlite3_bind_parameter_index(_stmt, parameter.constData());
    // Index 0 means that the SQL has no such ":name".
    if (slot == 0) {
        throw SqliteError(SQLITE_RANGE, QStringLiteral("no such parameter: ") + parameter);
    }
    bindSlot(slot, value);
    return *this;
}

void SqliteStatement::bindSlot(int slot, const QVariant& v) {
    int rc = SQLITE_OK;
    // Only a QVariant that is itself null becomes NULL; a null QString inside one is bound as
    // empty text.
    if (v.isNull()) {
        rc = sqlite3_bind_null(_stmt, slot);
    } else {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(_stmt, slot, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(_stmt, slot, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since `bytes` is gone at the end of
            // this case.
            rc = sqlite3_bind_blob64(_stmt, slot, bytes.constData(),
                                     static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text64(_stmt, slot, text.constData(),
                                     static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK) {
        throw SqliteError::fromConnection(_db, rc);
    }
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW) {
        // Names are read after the first step: a step may re-prepare the statement, which
        // invalidates earlier name pointers and may change the columns of "SELECT *".
        if (_names.empty()) {
            const int count = sqlite3_column_count(_stmt);
            _names.reserve(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                _names.emplace_back(sqlite3_column_name(_stmt, i));
            }
        }
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    throw SqliteError::fromConnection(_db, rc);
}

int SqliteStatement::indexOf(const char* column) const {
    // Records read their columns mostly in table order, so the column after the last one
    // found is tried first.
    const std::size_t count = _names.size();
    // With columns id, sku, title, finding sku sets the hint to 2, so title matches at once and
    // sets it to 3; id on the next row is then tried first, as 3 % 3 is 0. A missing name costs
    // one full round.
    for (std::size_t step = 0; step < count; ++step) {
        const std::size_t i = (_nextHint + step) % count;
        if (_names[i] == column) {
            _nextHint = i + 1;
            return static_cast<int>(i);
        }
    }
    return -1;
}

// An unknown column gives the same invalid QVariant as a NULL, and so does any column before the
// first row.
QVariant SqliteStatement::value(const char* column) const {
    const int index = indexOf(column);
    return index < 0 ? QVariant() : valueAt(index);
}

QVariant SqliteStatement::valueAt(int index) const {
    switch (sqlite3_column_type(_stmt, index)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(_stmt, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(_stmt, index));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, index));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(_stmt, index)));
    }
    case SQLITE_BLOB: {
        const auto* blob = static_cast<const char*>(sqlite3_column_blob(_stmt, index));
        return QVariant(QByteArray(blob, sqlite3_column_bytes(_stmt, index)));
    }
    default:
        return QVariant();
    }
}

QString SqliteStatement::textAt(int index) const {
    // SQLite converts here, so an integer 42 reads as "42". The text is fetched before its length,
    // which then counts the UTF-8 bytes.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, index));
    return QString::fromUtf8(text, sqlite3_column_bytes(_stmt, index));
}

} // namespace tessivane
