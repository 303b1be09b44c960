/*
 * Runs an HTTP or HTTPS server on a thread of its own for as long as the object lives. Both
 * constructors end in start(), which binds the port, starts the thread and returns once the server
 * is running, so a request can follow at once.
 */
#include "support/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <chrono>

namespace tessivane::test {

TestHttpServer::TestHttpServer(int port)
    : _server(std::make_unique<httplib::Server>()) {
    start(port);
}

TestHttpServer::TestHttpServer(const QString& certFile, const QString& keyFile)
    : _server(std::make_unique<httplib::SSLServer>(certFile.toUtf8().constData(),
                                                   keyFile.toUtf8().constData()))
    , _tls(true) {
    start();
}

void TestHttpServer::start(int port) {
    // Answers leave at once (Nagle's delay would put 40 ms into every loopback exchange).
    _server->set_tcp_nodelay(true);
    _server->set_keep_alive_timeout(1);
    if (port == 0) {
        // Binding happens on the calling thread, so the port is known, or the exception thrown,
        // before a thread exists.
        _port = _server->bind_to_any_port("127.0.0.1");
    } else if (_server->bind_to_port("127.0.0.1", port)) {
        _port = port;
    } else {
        throw std::runtime_error("port " + std::to_string(port) + " is taken");
    }
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // The destructor relies on this wait: stop() has no effect on a server that is not yet
    // running, and join() would then never return.
    while (!_server->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TestHttpServer::~TestHttpServer() {
    _server->stop();
    _thread.join();
}

QString TestHttpServer::baseUrl() const {
    // The address it listens on: "localhost" would first try ::1, where nothing listens.
    return QStringLiteral("%1://127.0.0.1:%2").arg(_tls ? "https" : "http").arg(_port);
}

bool makeTestCertificate(const QString& folder) {
    const int code = QProcess::execute(
        "openssl",
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
         "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout",
         QDir(folder).filePath("key.pem"), "-out", QDir(folder).filePath("cert.pem")});
    return code == 0 && QFile::exists(QDir(folder).filePath("cert.pem"));
}

} // namespace tessivane::test
