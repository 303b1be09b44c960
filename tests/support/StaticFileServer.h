#pragma once

#include <QProcess>
#include <QString>

namespace tessivane::test {

// Python's http.server serving a folder on a free loopback port: a plain file server that
// answers HEAD with the file's length and ignores Range headers (every GET gets the whole
// file with status 200).
class StaticFileServer {
public:
    explicit StaticFileServer(const QString& folder);
    ~StaticFileServer();

    bool isRunning() const { return _port != 0; }
    QString baseUrl() const;

private:
    QProcess _process;
    int _port = 0;
};

} // namespace tessivane::test
