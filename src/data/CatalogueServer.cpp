#include "data/CatalogueServer.h"

#include <QHostAddress>
#include <QUrl>
#include <QUrlQuery>

namespace tessivane {

namespace {

// A value of a libpq connection string: quoted, its quotes and backslashes escaped, so no value
// can add a keyword of its own.
QString quoted(QString value) {
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

} // namespace

std::optional<CatalogueServer> CatalogueServer::fromUri(const QString& uri) {
    const QUrl url(uri.trimmed(), QUrl::StrictMode);
    const bool scheme =
        url.scheme() == QLatin1String("postgresql") || url.scheme() == QLatin1String("postgres");
    CatalogueServer server{
        .host = url.host(),
        .port = url.port(5432),
        .database = url.path().mid(1),
        .user = url.userName(),
        .password = url.password(),
        .caFile = QUrlQuery(url).queryItemValue(QStringLiteral("sslrootcert"), QUrl::FullyDecoded)};
    const bool complete = url.isValid() && scheme && !server.host.isEmpty() &&
                          !server.database.isEmpty() &&
                          !server.database.contains(QLatin1Char('/')) && !server.user.isEmpty() &&
                          server.port > 0 && server.port <= 65535;
    if (!complete) {
        return std::nullopt;
    }
    return server;
}

bool CatalogueServer::loopback() const {
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QString CatalogueServer::conninfo() const {
    const QString tls = !caFile.isEmpty() ? QStringLiteral("verify-full")
                        : loopback()      ? QStringLiteral("prefer")
                                          : QStringLiteral("require");
    QString text = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 sslmode=%5 "
                                  "connect_timeout=10")
                       .arg(quoted(host))
                       .arg(port)
                       .arg(quoted(database), quoted(user), tls);
    if (!password.isEmpty()) {
        text += QStringLiteral(" password=") + quoted(password);
    }
    if (!caFile.isEmpty()) {
        text += QStringLiteral(" sslrootcert=") + quoted(caFile);
    }
    return text;
}

QString CatalogueServer::shown() const {
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    url.setHost(host);
    url.setPort(port);
    url.setPath(QLatin1Char('/') + database);
    return url.toString();
}

} // namespace tessivane
