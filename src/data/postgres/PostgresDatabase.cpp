#include "data/postgres/PostgresDatabase.h"

#include "core/LogCategories.h"
#include "data/DatabaseSchema.h"
#include "data/postgres/PostgresError.h"
#include "data/postgres/PostgresStatement.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QThread>

#include <libpq-fe.h>
#include <utility>

namespace tessivane {

namespace {

// Where the schema version is kept (SQLite keeps it in the file's header).
constexpr const char* kSchemaTable =
    "CREATE TABLE IF NOT EXISTS tessivane_schema (version INTEGER NOT NULL)";

// Runs one command without parameters; its result is checked and cleared.
void run(PGconn* connection, const QByteArray& sql, qint64* changes) {
    PGresult* result = PQexec(connection, sql.constData());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const PostgresError error = postgresErrorOf(connection, result);
        PQclear(result);
        throw error;
    }
    if (changes != nullptr) {
        *changes = QByteArray(PQcmdTuples(result)).toLongLong();
    }
    PQclear(result);
}

} // namespace

PostgresDatabase::PostgresDatabase(const QString& conninfo)
    : _connection(PQconnectdb(conninfo.toUtf8().constData())) {
    if (PQstatus(_connection) != CONNECTION_OK) {
        const PostgresError error = postgresErrorOf(_connection, nullptr);
        PQfinish(_connection);
        _connection = nullptr;
        throw error;
    }
    // Notices (an index that exists already) are the server's small talk, not the program's.
    PQsetNoticeProcessor(
        _connection, [](void*, const char*) {}, nullptr);
    _setUp();
}

void PostgresDatabase::_setUp() {
    run(_connection, "SET client_min_messages = warning", nullptr);
    run(_connection, "LISTEN tessivane_catalogue", nullptr);
}

void PostgresDatabase::_reconnectIfLost() {
    if (PQstatus(_connection) == CONNECTION_OK || _inTransaction) {
        return;
    }
    PQreset(_connection);
    if (PQstatus(_connection) != CONNECTION_OK) {
        throw postgresErrorOf(_connection, nullptr);
    }
    // The server forgot what the lost connection had: its prepared queries, its listening, its
    // roles. What the other desks said meanwhile never came: the next listen asks the table.
    _prepared.clear();
    _setUp();
    _missedNews = true;
    const QStringList roles = std::exchange(_roles, {});
    for (const QString& role : roles) {
        if (!takeRole(role)) {
            qCWarning(lcDatabase) << "another desk took the role" << role
                                  << "while the catalogue server was away";
        }
    }
}

PostgresDatabase::~PostgresDatabase() {
    // The server lets go of a closed connection's roles only once its session has ended, a moment
    // after the close; given back here, the next desk can take them at once.
    if (!_roles.isEmpty() && PQstatus(_connection) == CONNECTION_OK) {
        PQclear(PQexec(_connection, "SELECT pg_advisory_unlock_all()"));
    }
    PQfinish(_connection);
}

void PostgresDatabase::exec(const QString& sql) {
    _reconnectIfLost();
    run(_connection, postgresQuery(postgresSchema(sql)).sql.toUtf8(), &_changes);
}

std::unique_ptr<SqlStatement> PostgresDatabase::prepareStatement(const QString& sql, bool cached) {
    _reconnectIfLost();
    PostgresQuery query = postgresQuery(sql);
    if (!cached) {
        return std::make_unique<PostgresStatement>(_connection, &_changes, std::move(query));
    }
    // Planned once per connection, as SQLite's cached statements are.
    auto known = _prepared.constFind(sql);
    if (known == _prepared.cend()) {
        const QByteArray name = "tv" + QByteArray::number(_prepared.size() + 1);
        PGresult* made =
            PQprepare(_connection, name.constData(), query.sql.toUtf8().constData(), 0, nullptr);
        if (PQresultStatus(made) != PGRES_COMMAND_OK) {
            const PostgresError error = postgresErrorOf(_connection, made);
            PQclear(made);
            throw error;
        }
        PQclear(made);
        known = _prepared.insert(sql, name);
    }
    return std::make_unique<PostgresStatement>(_connection, &_changes, std::move(query), *known);
}

void PostgresDatabase::runTransaction(Durability durability, const std::function<void()>& work) {
    _reconnectIfLost();
    for (int attempt = 1;; ++attempt) {
        run(_connection, "BEGIN", nullptr);
        _inTransaction = true;
        const auto ended = qScopeGuard([this] { _inTransaction = false; });
        try {
            if (durability == Durability::relaxed) {
                run(_connection, "SET LOCAL synchronous_commit = off", nullptr);
            }
            work();
            run(_connection, "COMMIT", nullptr);
            return;
        } catch (const PostgresError& error) {
            PQclear(PQexec(_connection, "ROLLBACK"));
            if (!error.retryable()) {
                throw;
            }
            if (attempt == transactionAttempts) {
                throw AppError(QStringLiteral("catalogue_busy"));
            }
            // The other desk's transaction ends meanwhile.
            QThread::msleep(5UL * static_cast<unsigned long>(attempt));
        } catch (...) {
            PQclear(PQexec(_connection, "ROLLBACK"));
            throw;
        }
    }
}

bool PostgresDatabase::takeRole(const QString& role) {
    auto taking = prepare(QStringLiteral("SELECT pg_try_advisory_lock(hashtext(?))"), false);
    taking->bindAll({QStringLiteral("tessivane:") + role});
    const bool taken = taking->step() && taking->valueAt(0).toLongLong() == 1;
    if (taken && !_roles.contains(role)) {
        _roles << role;
    }
    return taken;
}

// Several desks add products at once: each connection counts into a slot of its own (by its
// process on the server), so their transactions do not wait on one row; the count is the sum.
// Statement triggers see a bulk copy's rows at once. A table made here starts from the rows
// there are.
constexpr const char* kProductCount = R"sql(
CREATE TABLE IF NOT EXISTS product_count (slot INTEGER PRIMARY KEY, total BIGINT NOT NULL);
INSERT INTO product_count (slot, total)
  SELECT 0, (SELECT COUNT(*) FROM products) WHERE NOT EXISTS (SELECT 1 FROM product_count);
CREATE OR REPLACE FUNCTION tessivane_count_products() RETURNS trigger LANGUAGE plpgsql AS $body$
BEGIN
  INSERT INTO product_count (slot, total)
    SELECT pg_backend_pid() % 16, CASE TG_OP WHEN 'INSERT' THEN 1 ELSE -1 END * COUNT(*)
    FROM counted HAVING COUNT(*) > 0
    ON CONFLICT (slot) DO UPDATE SET total = product_count.total + excluded.total;
  RETURN NULL;
END
$body$;
CREATE OR REPLACE TRIGGER products_added AFTER INSERT ON products
  REFERENCING NEW TABLE AS counted FOR EACH STATEMENT EXECUTE FUNCTION tessivane_count_products();
CREATE OR REPLACE TRIGGER products_removed AFTER DELETE ON products
  REFERENCING OLD TABLE AS counted FOR EACH STATEMENT EXECUTE FUNCTION tessivane_count_products();
)sql";

void PostgresDatabase::holdSchema() {
    run(_connection, "SELECT pg_advisory_xact_lock(hashtext('tessivane:schema'))", nullptr);
}

void PostgresDatabase::extendSchema() {
    run(_connection,
        "CREATE TABLE IF NOT EXISTS catalogue_key (id INTEGER PRIMARY KEY, sealed TEXT NOT NULL)",
        nullptr);
    run(_connection,
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON products(sku) WHERE sku <> ''")
            .arg(QLatin1String(uniqueSkuIndex))
            .toUtf8(),
        nullptr);
    run(_connection, kProductCount, nullptr);
}

std::optional<qint64> PostgresDatabase::productCount() {
    auto summed = prepare(QStringLiteral("SELECT COALESCE(SUM(total), 0) FROM product_count"));
    return summed->step() ? summed->valueAt(0).toLongLong() : 0;
}

bool PostgresDatabase::holdsRole(const QString& role) {
    _reconnectIfLost();
    return _roles.contains(role);
}

void PostgresDatabase::tellChanged(const QStringList& productIds) {
    const auto send = [this](const QString& payload) {
        prepare(QStringLiteral("SELECT pg_notify('tessivane_catalogue', ?)"), false)
            ->bindAll({payload})
            .run();
    };
    QString payload;
    for (const QString& id : productIds) {
        if (!payload.isEmpty() &&
            payload.toUtf8().size() + id.toUtf8().size() + 1 > largestPayload) {
            send(payload);
            payload.clear();
        }
        payload += (payload.isEmpty() ? QString() : QStringLiteral(",")) + id;
    }
    if (!payload.isEmpty()) {
        send(payload);
    }
}

QStringList PostgresDatabase::changedElsewhere() {
    _reconnectIfLost();
    if (PQconsumeInput(_connection) == 0) {
        throw postgresErrorOf(_connection, nullptr);
    }
    const int self = PQbackendPID(_connection);
    QStringList changed;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (std::exchange(_missedNews, false)) {
        // Desks' clocks differ a little: a few minutes before the last listen.
        auto since =
            prepare(QStringLiteral("SELECT id FROM products WHERE updated_at >= ?"), false);
        since->bindAll({_heardAt - missedNewsMargin});
        while (since->step()) {
            changed << since->textAt(0);
        }
    }
    _heardAt = now;
    while (PGnotify* heard = PQnotifies(_connection)) {
        if (heard->be_pid != self) {
            changed << QString::fromUtf8(heard->extra).split(QLatin1Char(','), Qt::SkipEmptyParts);
        }
        PQfreemem(heard);
    }
    return changed;
}

void PostgresDatabase::continueIds(const QString& table) {
    // The table's name is one of the schema's, never the operator's.
    exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                        "COALESCE(MAX(id), 0) + 1, false) FROM %1")
             .arg(table));
}

int PostgresDatabase::userVersion() {
    // Read without making the table, which only the schema's own transaction does.
    auto made =
        prepare(QStringLiteral(
                    "SELECT CASE WHEN to_regclass('tessivane_schema') IS NULL THEN 0 ELSE 1 END"),
                false);
    if (!made->step() || made->valueAt(0).toInt() == 0) {
        return 0;
    }
    auto row = prepare(QStringLiteral("SELECT MAX(version) FROM tessivane_schema"), false);
    return row->step() ? row->valueAt(0).toInt() : 0;
}

void PostgresDatabase::setUserVersion(int version) {
    run(_connection, kSchemaTable, nullptr);
    run(_connection, "DELETE FROM tessivane_schema", nullptr);
    prepare(QStringLiteral("INSERT INTO tessivane_schema (version) VALUES (?)"), false)
        ->bindAll({version})
        .run();
}

} // namespace tessivane
