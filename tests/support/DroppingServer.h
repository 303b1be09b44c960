#pragma once

#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace tessivane::test {

// A loopback server that drops every connection once its request arrives, as a crashing site
// does. It waits for the request: a connection closed before anything was read can leave a
// client under Wine waiting for an answer until its timeout.
class DroppingServer {
public:
    DroppingServer() {
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, &QTcpSocket::abort);
            }
        });
    }

    bool isListening() const { return _server.isListening(); }
    QString baseUrl() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort());
    }

private:
    QTcpServer _server;
};

} // namespace tessivane::test
