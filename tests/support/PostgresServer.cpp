/*
 * Runs a private PostgreSQL server for a test program and hands out databases on it. shared()
 * creates the cluster once with initdb, starts it on a free local port and keeps it for later
 * callers; createDatabase() then gives each caller a new database as a connection string. crash()
 * and restart() work on the same data folder and port, so strings given out earlier stay valid.
 * The server's tools go through _run(), which throws when one fails.
 */
#include "support/PostgresServer.h"

#include "data/postgres/PostgresDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <csignal>
#include <stdexcept>
#include <unistd.h>

namespace tessivane::test {

namespace {

// The newest server binaries Debian installed.
QString serverBin() {
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorts by number, since as text "9" would come after "15". A folder whose name is no whole
    // number, such as "9.6", counts as 0 and is tried last.
    std::sort(found.begin(), found.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        const QString bin = versions.filePath(*it + QStringLiteral("/bin"));
        // A version's folder may lack the server, for instance when only client tools are
        // installed, so the search goes on to the next older one.
        if (QFile::exists(bin + QStringLiteral("/pg_ctl"))) {
            return bin;
        }
    }
    return {};
}

// Port 0 lets the system choose. The probe closes on return, which frees the port for the server
// but also for any other program.
int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

QString PostgresServer::_run(const QString& program, const QStringList& args) const {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // PostgreSQL refuses to run as root, so under root its programs are started as the user
    // postgres.
    if (_asPostgres) {
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                  QStringLiteral("--"), _bin + QLatin1Char('/') + program} +
                          args);
    } else {
        process.start(_bin + QLatin1Char('/') + program, args);
    }
    // False from waitForFinished() covers a program that did not start as well as one still
    // running after 120 seconds. Error output is merged in, so the exception carries the program's
    // own message.
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        throw std::runtime_error(
            (program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()))
                .toStdString());
    }
    return QString::fromLocal8Bit(process.readAll());
}

PostgresServer* PostgresServer::shared(QString* why) {
    static std::unique_ptr<PostgresServer> server;
    static QString failure;
    // Both outcomes are remembered: a running server, or the reason there is none. An exception
    // below sets neither, so the next call starts afresh.
    if (server || !failure.isEmpty()) {
        *why = failure;
        return server.get();
    }
    auto made = std::unique_ptr<PostgresServer>(new PostgresServer());
    made->_bin = serverBin();
    if (made->_bin.isEmpty()) {
        failure = QStringLiteral("no PostgreSQL server is installed (Debian's postgresql)");
        *why = failure;
        return nullptr;
    }
    // Must be set before the first _run(), which reads it.
    made->_asPostgres = geteuid() == 0;
    const QString root = made->_folder.path();
    const QString data = root + QStringLiteral("/data");
    const QString passwordFile = root + QStringLiteral("/password");
    QFile secret(passwordFile);
    if (!secret.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("cannot write the server's password file");
    }
    secret.write(password);
    secret.close();
    if (made->_asPostgres) {
        // Done after the password file is written, so that initdb, running as postgres, can read
        // it and create the data folder beside it.
        QProcess::execute(QStringLiteral("chown"),
                          {QStringLiteral("-R"), QStringLiteral("postgres:postgres"), root});
    }
    made->_run(QStringLiteral("initdb"),
               {QStringLiteral("-D"), data, QStringLiteral("-U"), QLatin1String(user),
                QStringLiteral("--pwfile=") + passwordFile, QStringLiteral("--auth=scram-sha-256"),
                QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-instructions")});
    // Another test program may take the free port first: a few ports are tried.
    for (int attempt = 1;; ++attempt) {
        made->_port = freePort();
        try {
            made->_start();
            break;
        } catch (const std::runtime_error&) {
            // The third failure is passed on to the caller. Each attempt can reuse the cluster, as
            // the port is given at start and not stored in it.
            if (attempt == 3) {
                throw;
            }
        }
    }
    server = std::move(made);
    return server.get();
}

void PostgresServer::_start() const {
    const QString root = _folder.path();
    // With -w pg_ctl returns once the server accepts connections. Switching fsync off saves time
    // and still suits crash(): what a killed process has written stays with the operating system.
    _run(QStringLiteral("pg_ctl"),
         {QStringLiteral("-D"), root + QStringLiteral("/data"), QStringLiteral("-l"),
          root + QStringLiteral("/log"), QStringLiteral("-w"), QStringLiteral("-o"),
          QStringLiteral("-p %1 -c listen_addresses=127.0.0.1 -c unix_socket_directories= "
                         "-c fsync=off")
              .arg(_port),
          QStringLiteral("start")});
}

// Ends the server as a sudden failure would, without a shutdown or checkpoint. The first line of
// postmaster.pid holds the main process's id.
void PostgresServer::crash() {
    QFile pidFile(_folder.path() + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("the server has no postmaster.pid");
    }
    const QString pid = QString::fromLatin1(pidFile.readLine()).trimmed();
    // Its backends first, then the server itself: nothing is left to write anything down.
    QProcess::execute(QStringLiteral("pkill"),
                      {QStringLiteral("-KILL"), QStringLiteral("-P"), pid});
    const pid_t server = static_cast<pid_t>(pid.toLongLong());
    ::kill(server, SIGKILL);
    // Signal 0 only asks whether the process exists. Waits up to 200 * 10 ms = 2 seconds, because
    // a start while the old process lives would be refused over its lock file.
    for (int turn = 0; turn < 200 && ::kill(server, 0) == 0; ++turn) {
        QThread::msleep(10);
    }
}

void PostgresServer::restart() {
    _start();
}

// The immediate mode waits for no client and writes no checkpoint. The exception has to stop here,
// as one leaving a destructor ends the program.
PostgresServer::~PostgresServer() {
    try {
        _run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), _folder.path() + QStringLiteral("/data"), QStringLiteral("-m"),
              QStringLiteral("immediate"), QStringLiteral("stop")});
    } catch (const std::exception&) {
        // A server already gone leaves nothing to stop.
    }
}

// The port is filled in first; the other three go in together, so a "%2" inside a password is not
// taken for a place to fill.
QString PostgresServer::conninfo(const QString& database, const QString& withPassword) const {
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 password=%4 "
                          "connect_timeout=10")
        .arg(_port)
        .arg(database, QLatin1String(user), withPassword);
}

QString PostgresServer::uriOf(const QString& conninfo) const {
    // Takes what follows "dbname=" up to the next space: "dbname=catalogue_3 user=" gives
    // "catalogue_3". The URI carries no password.
    const QString database = conninfo.section(QStringLiteral("dbname="), 1).section(' ', 0, 0);
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
        .arg(QLatin1String(user))
        .arg(_port)
        .arg(database);
}

QString PostgresServer::createDatabase() {
    // The counter goes up before the database is made, so a name is not tried again after a
    // failure. The command is sent through "postgres", a database initdb creates.
    const QString name = QStringLiteral("catalogue_%1").arg(++_databases);
    PostgresDatabase admin(conninfo(QStringLiteral("postgres")));
    admin.exec(QStringLiteral("CREATE DATABASE ") + name);
    return conninfo(name);
}

} // namespace tessivane::test
