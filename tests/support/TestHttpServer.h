#pragma once

#include <QString>

#include <httplib.h>
#include <memory>
#include <thread>

namespace tessivane::test {

// A cpp-httplib server on a free loopback port, listening on its own thread from construction
// to destruction. Routes are added through server() before the first request.
class TestHttpServer {
public:
    // Plain HTTP, on `port` (0: any free port).
    explicit TestHttpServer(int port = 0);
    // HTTPS with the given PEM certificate and key files.
    TestHttpServer(const QString& certFile, const QString& keyFile);
    ~TestHttpServer();

    httplib::Server& server() { return *_server; }
    int port() const { return _port; }
    QString baseUrl() const;

private:
    void start(int port = 0);

    std::unique_ptr<httplib::Server> _server;
    bool _tls = false;
    int _port = 0;
    std::thread _thread;
};

// Writes a self-signed certificate for "localhost" and its key into `folder` with the openssl
// program; returns false when that fails.
bool makeTestCertificate(const QString& folder);

} // namespace tessivane::test
