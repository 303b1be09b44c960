#pragma once

#include "support/TestHttpServer.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace tessivane::test {

// Serves one installer under /files/<any name>, honouring Range as a web server does, and
// records what it was asked. `breakAt` cuts the next GET off after that many bytes.
class InstallerSite {
public:
    explicit InstallerSite(QByteArray payload);
    ~InstallerSite();

    QString url(const QString& name) const { return http.baseUrl() + "/files/" + name; }
    int getCount();
    // Answers stop after `bytes` until release() (a download caught half-way).
    void holdAfter(size_t bytes);
    void release();

    TestHttpServer http;
    QByteArray data;
    std::mutex mutex;
    int heads = 0;
    int gets = 0;
    std::vector<std::string> ranges;
    size_t breakAt = 0;
    // HEAD answers 500, so the installer's size is not known before the download.
    bool headFails = false;

private:
    std::mutex _holdMutex;
    std::condition_variable _released;
    size_t _holdAt = 0;
};

// `size` bytes of the same pseudo-random content every run.
QByteArray randomBytes(int size);
// The lower-case hexadecimal SHA-256 of `bytes`.
QString sha256Of(const QByteArray& bytes);

} // namespace tessivane::test
