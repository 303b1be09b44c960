#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tessivane::test {

// A PostgreSQL server of the test run's own (Debian's postgresql package, no system service):
// a cluster made by initdb in a temporary folder, password logins only, listening on a free
// loopback port, stopped at the end of the run. Run as root, the server runs as the user
// "postgres" (it refuses root).
class PostgresServer {
public:
    static constexpr const char* user = "tessivane";
    static constexpr const char* password = "desk-pass-7f3a";

    // The run's server, started on first use; null (with `why` said) when this machine has no
    // PostgreSQL to start.
    static PostgresServer* shared(QString* why);
    ~PostgresServer();

    int port() const { return _port; }
    // A new, empty database of the server; its connection string.
    QString createDatabase();
    QString conninfo(const QString& database, const QString& withPassword = password) const;
    // The address an operator gives for the database of `conninfo` (without its password).
    QString uriOf(const QString& conninfo) const;
    // Kills the server and its backends at once (kill -9), as a power cut of the server would
    // leave it; restart() brings it back, recovering from its log.
    void crash();
    void restart();

private:
    PostgresServer() = default;
    QString _run(const QString& program, const QStringList& args) const;
    void _start() const;

    QTemporaryDir _folder;
    QString _bin;
    bool _asPostgres = false;
    int _port = 0;
    int _databases = 0;
};

} // namespace tessivane::test
