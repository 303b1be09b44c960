/*
 * Runs one translated query through libpq and hands out its rows. Binding fills _values and
 * _binary by slot; the first step() sends them and keeps the whole result, and later steps just
 * move _row through it. Parameters must therefore be bound before the first step, and an object
 * runs its query once. The readers look at the row _row stands on and give null or empty values
 * before the first step. Results come in text format, so valueAt converts them by the column's
 * type.
 */
#include "data/postgres/PostgresStatement.h"

#include "data/postgres/PostgresError.h"

#include <libpq-fe.h>
#include <vector>

namespace tessivane {

namespace {

// Type oids of pg_type that read as something else than text.
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;

} // namespace

// With no result, as when libpq could not even make one, the message comes from the connection and
// the state stays empty. A field the server did not send counts as empty too. The strings are
// copied into the error, so it outlives the result.
PostgresError postgresErrorOf(PGconn* connection, const PGresult* result) {
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* message =
        result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    const char* constraint =
        result != nullptr ? PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME) : nullptr;
    return PostgresError(QString::fromLatin1(state != nullptr ? state : ""),
                         QString::fromUtf8(message != nullptr ? message : ""),
                         QString::fromUtf8(constraint != nullptr ? constraint : ""));
}

// The connection and the change counter are borrowed: both must outlive the statement.
PostgresStatement::PostgresStatement(PGconn* connection, qint64* changes, PostgresQuery query,
                                     QByteArray prepared)
    : _connection(connection)
    , _changes(changes)
    , _query(std::move(query))
    , _prepared(std::move(prepared)) {}

PostgresStatement::~PostgresStatement() {
    // Frees the rows; PQclear accepts the null of a statement that was never stepped.
    PQclear(_result);
}

PostgresStatement& PostgresStatement::bindAll(const QVariantList& values) {
    for (qsizetype i = 0; i < values.size(); ++i) {
        // The value at index 0 goes to "$1", the next to "$2".
        _set(i, values[i]);
    }
    return *this;
}

PostgresStatement& PostgresStatement::bind(const char* name, const QVariant& value) {
    // The place of a name in the list is its slot, so a parameter used several times in the query
    // is bound once.
    const qsizetype slot = _query.names.indexOf(QLatin1String(name));
    if (slot < 0) {
        throw PostgresError(QString(),
                            QStringLiteral("no such parameter: :") + QLatin1String(name));
    }
    _set(slot, value);
    return *this;
}

void PostgresStatement::_set(qsizetype slot, const QVariant& v) {
    // Parameters may be bound in any order: the slots skipped on the way are NULL until they are
    // set.
    while (_values.size() <= slot) {
        _values.append(std::nullopt);
        _binary.append(false);
    }
    // The two lists stay the same length, as _send reads them side by side. Bytes go in binary
    // format, which needs no escaping and may hold zeros; the rest goes as text.
    _binary[slot] = !v.isNull() && v.typeId() == QMetaType::QByteArray;
    if (v.isNull()) {
        _values[slot] = std::nullopt;
    } else if (_binary[slot]) {
        _values[slot] = v.toByteArray();
    } else if (v.typeId() == QMetaType::Bool) {
        // "1" and "0" are read by the server as a boolean or as an integer, whichever the
        // parameter is; "true" would fail for an integer.
        _values[slot] = v.toBool() ? QByteArray("1") : QByteArray("0");
    } else {
        _values[slot] = v.toString().toUtf8();
    }
}

void PostgresStatement::_send() {
    const QByteArray sql = _query.sql.toUtf8();
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (qsizetype i = 0; i < _values.size(); ++i) {
        // The pointers lead into _values, which must not change until the call returns. A null
        // pointer is how libpq takes NULL, as distinct from empty text.
        values.push_back(_values[i] ? _values[i]->constData() : nullptr);
        lengths.push_back(_values[i] ? static_cast<int>(_values[i]->size()) : 0);
        formats.push_back(_binary[i] ? 1 : 0);
    }
    // No parameter types are given, so the server infers them from the query. The last argument,
    // 0, asks for the results as text.
    _result =
        _prepared.isEmpty()
            ? PQexecParams(_connection, sql.constData(), static_cast<int>(values.size()), nullptr,
                           values.data(), lengths.data(), formats.data(), 0)
            : PQexecPrepared(_connection, _prepared.constData(), static_cast<int>(values.size()),
                             values.data(), lengths.data(), formats.data(), 0);
    // A null result has the status of a fatal error, so it takes the same way out.
    const ExecStatusType status = PQresultStatus(_result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        throw postgresErrorOf(_connection, _result);
    }
    *_changes = QByteArray(PQcmdTuples(_result)).toLongLong();
    // When two columns share a name, the later one is what value() finds.
    _columns.clear();
    for (int i = 0; i < PQnfields(_result); ++i) {
        _columns.insert(QByteArray(PQfname(_result, i)), i);
    }
}

bool PostgresStatement::step() {
    if (_result == nullptr) {
        _send();
    }
    // From -1 the first step lands on row 0: two rows give true, true, false. A command without
    // rows gives false at once, which ends run().
    ++_row;
    return _row < PQntuples(_result);
}

QVariant PostgresStatement::value(const char* column) const {
    const int index = _columns.value(QByteArray(column), -1);
    return index < 0 ? QVariant() : valueAt(index);
}

QVariant PostgresStatement::valueAt(int index) const {
    // PQgetvalue gives an empty string for NULL, so NULL has to be asked for separately.
    if (_result == nullptr || _row < 0 || index < 0 || index >= PQnfields(_result) ||
        PQgetisnull(_result, _row, index) != 0) {
        return QVariant();
    }
    const char* text = PQgetvalue(_result, _row, index);
    switch (PQftype(_result, index)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return QVariant(QByteArray(text).toLongLong());
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return QVariant(QByteArray(text).toDouble());
    case kBool:
        // The server writes booleans as "t" and "f"; they read as integers, like the ones SQLite
        // stores.
        return QVariant(static_cast<qlonglong>(text[0] == 't' ? 1 : 0));
    case kBytea: {
        size_t length = 0;
        // The text form of bytea is escaped. libpq allocates the decoded bytes, which are copied
        // and then given back with PQfreemem.
        unsigned char* bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        QByteArray decoded(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
        PQfreemem(bytes);
        return QVariant(decoded);
    }
    default:
        return QVariant(QString::fromUtf8(text, PQgetlength(_result, _row, index)));
    }
}

QString PostgresStatement::textAt(int index) const {
    if (_result == nullptr || _row < 0 || PQgetisnull(_result, _row, index) != 0) {
        return {};
    }
    // The length is passed along, so the text is not measured again.
    return QString::fromUtf8(PQgetvalue(_result, _row, index), PQgetlength(_result, _row, index));
}

int PostgresStatement::columnCount() const {
    return _result == nullptr ? 0 : PQnfields(_result);
}

QString PostgresStatement::columnName(int index) const {
    return _result == nullptr ? QString() : QString::fromUtf8(PQfname(_result, index));
}

} // namespace tessivane
