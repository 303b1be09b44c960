#pragma once

#include <QSslConfiguration>
#include <QTemporaryDir>

namespace tessivane::test {

// A certificate for "localhost" and 127.0.0.1 that this process trusts while the object
// lives (Qt's default TLS configuration gains it), for HTTPS fakes.
class TrustedCertificate {
public:
    TrustedCertificate();
    ~TrustedCertificate();
    TrustedCertificate(const TrustedCertificate&) = delete;
    TrustedCertificate& operator=(const TrustedCertificate&) = delete;

    // The folder holding "cert.pem" and "key.pem".
    QString folder() const { return _dir.path(); }
    bool valid() const { return _valid; }

private:
    QTemporaryDir _dir;
    QSslConfiguration _before;
    bool _valid = false;
};

} // namespace tessivane::test
