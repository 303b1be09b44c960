#pragma once

#include "data/sql/SqlDatabase.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

typedef struct pg_conn PGconn;

namespace tessivane {

// One connection to a PostgreSQL server holding a catalogue, through libpq. The catalogue's
// SQL is written once (for SQLite) and spoken here in PostgreSQL's words (postgresQuery,
// postgresSchema). A transaction reads what other desks committed before each statement (READ
// COMMITTED: the queue's claims pass over rows another desk holds, see lockingSkipped); a
// relaxed one does not wait for its commit to reach the server's disk; one the server refuses
// as clashing with another desk's (a serialization failure, a deadlock) runs again, up to
// `transactionAttempts` times, then fails with "catalogue_busy". A connection the server lost
// (restarted, cut) fails the call that meets it; the next call outside a transaction connects
// again, listens again and takes its roles again. The schema version is the one row
// of "tessivane_schema".
class PostgresDatabase : public SqlDatabase {
public:
    // `conninfo` as libpq reads it ("host=… port=… dbname=… user=… password=…" or a URI).
    // Fails with PostgresError when the server cannot be reached or refuses the login.
    explicit PostgresDatabase(const QString& conninfo);
    ~PostgresDatabase() override;

    static constexpr int transactionAttempts = 5;

    void exec(const QString& sql) override;
    QString lockingSkipped() const override { return QStringLiteral(" FOR UPDATE SKIP LOCKED"); }
    // A session advisory lock of the role's name.
    bool takeRole(const QString& role) override;
    bool holdsRole(const QString& role) override;
    bool keepsSkusUnique() const override { return true; }
    void holdSchema() override;
    void extendSchema() override;
    std::optional<qint64> productCount() override;
    // Through the channel "tessivane_catalogue" (LISTEN/NOTIFY): the ids, comma-separated, in
    // payloads of at most `largestPayload` bytes; what this connection said itself is not heard
    // again. A connection the server dropped fails here, as every call does.
    static constexpr qsizetype largestPayload = 7800;
    void tellChanged(const QStringList& productIds) override;
    // The "id" column's sequence.
    void continueIds(const QString& table) override;
    QStringList changedElsewhere() override;
    qint64 changes() const override { return _changes; }
    int userVersion() override;
    void setUserVersion(int version) override;

protected:
    std::unique_ptr<SqlStatement> prepareStatement(const QString& sql, bool cached) override;
    void runTransaction(Durability durability, const std::function<void()>& work) override;

private:
    friend class PostgresStatement;

    // Connects again when the connection was lost; fails when the server still does not answer.
    void _reconnectIfLost();
    void _setUp();

    PGconn* _connection = nullptr;
    qint64 _changes = 0;
    // The name the server knows each cached query's prepared statement by.
    QHash<QString, QByteArray> _prepared;
    // A reconnect lost what the other desks said meanwhile; the time of the last listen.
    bool _missedNews = false;
    qint64 _heardAt = 0;
    static constexpr qint64 missedNewsMargin = 5 * 60 * 1000;
    // The roles this connection took (takeRole), taken again after a reconnect.
    QStringList _roles;
    bool _inTransaction = false;
};

} // namespace tessivane
