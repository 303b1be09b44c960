#pragma once

#include <QByteArray>
#include <QString>

namespace tessivane {

// Protects store credentials at rest with a per-user key (libsodium secretbox).
// A protected value is "tvenc1:" followed by Base64 of nonce and ciphertext.
class CredentialCipher {
public:
    explicit CredentialCipher(QByteArray key);
    ~CredentialCipher();
    CredentialCipher(const CredentialCipher&) = delete;
    CredentialCipher& operator=(const CredentialCipher&) = delete;

    QString protectCredentials(const QString& plainJson) const;
    // A value whose first non-blank character is "{" is legacy plain JSON and comes back
    // unchanged. Anything that does not decrypt with this key fails with
    // "credentials_undecryptable".
    QString unprotectCredentials(const QString& stored) const;

private:
    QByteArray _key;
};

} // namespace tessivane
