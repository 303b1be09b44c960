/*
 * Makes a certificate in a temporary folder and adds it to Qt's default TLS configuration, which
 * the destructor puts back as it was before.
 */
#include "support/TrustedCertificate.h"

#include "support/TestHttpServer.h"

namespace tessivane::test {

TrustedCertificate::TrustedCertificate()
    : _before(QSslConfiguration::defaultConfiguration())
    , _valid(makeTestCertificate(_dir.path())) {
    QSslConfiguration trusting = _before;
    trusting.addCaCertificates(_dir.filePath(QStringLiteral("cert.pem")));
    QSslConfiguration::setDefaultConfiguration(trusting);
}

TrustedCertificate::~TrustedCertificate() {
    QSslConfiguration::setDefaultConfiguration(_before);
}

} // namespace tessivane::test
