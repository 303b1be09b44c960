#pragma once

#include "core/platform/FileKeyStore.h"
#include "core/platform/KeyStore.h"

#include <QString>

namespace tessivane {

// The operating system's store of secrets (see SystemVault.h). When there is none, the key lives
// in a file only the user can read. A key once kept in the file stays there, so stored credentials
// never lose their key.
class SystemKeyStore : public KeyStore {
public:
    SystemKeyStore(QString service, QString fallbackKeyFile);

    QCoro::Task<QByteArray> loadOrCreateKey() override;

private:
    QString _service;
    FileKeyStore _fallback;
};

} // namespace tessivane
