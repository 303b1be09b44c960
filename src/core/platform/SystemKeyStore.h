#pragma once

#include "core/platform/FileKeyStore.h"
#include "core/platform/KeyStore.h"

#include <QString>

namespace tessivane {

// The operating system's key store (Secret Service, macOS Keychain, Windows Credential Manager,
// reached through QtKeychain). When no key store answers, the key lives in a file only the user
// can read. A key once kept in the file stays there, so stored credentials never lose their key.
class SystemKeyStore : public KeyStore {
public:
    SystemKeyStore(QString service, QString fallbackKeyFile);

    QCoro::Task<QByteArray> loadOrCreateKey() override;

private:
    QString _service;
    FileKeyStore _fallback;
};

} // namespace tessivane
