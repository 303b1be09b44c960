/*
 * Runs Python's file server as a child process and learns from its output which port the system
 * gave it. The constructor blocks until the port is known or no more output comes; the destructor
 * ends the process.
 */
#include "support/StaticFileServer.h"

#include <QRegularExpression>

namespace tessivane::test {

StaticFileServer::StaticFileServer(const QString& folder) {
    _process.setProcessChannelMode(QProcess::MergedChannels);
    _process.start(QStringLiteral("python3"),
                   {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder});
    // It names its port on its first line ("Serving HTTP on 127.0.0.1 port 41234 …").
    static const QRegularExpression portLine(QStringLiteral("port (\\d+)"));
    QByteArray said;
    // Output may arrive in pieces, so it is gathered before matching. Ten silent seconds or an
    // early exit end the loop with the port at 0, which isRunning() reports as false.
    while (_port == 0 && _process.waitForReadyRead(10000)) {
        said += _process.readAll();
        if (const auto match = portLine.match(QString::fromUtf8(said)); match.hasMatch()) {
            _port = match.captured(1).toInt();
        }
    }
}

StaticFileServer::~StaticFileServer() {
    _process.kill();
    _process.waitForFinished();
}

QString StaticFileServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(_port);
}

} // namespace tessivane::test
