#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace tessivane {

// The operating system's store of secrets: the Secret Service or the macOS Keychain through
// QtKeychain, the Credential Manager on Windows.
enum class VaultAnswer {
    found,
    notFound,
    // There is no store to ask (no session bus, no backend).
    noVault,
    // The store exists but refused (locked, access denied).
    refused,
};

struct VaultRead {
    VaultAnswer answer = VaultAnswer::noVault;
    QByteArray secret;
};

QCoro::Task<VaultRead> readFromVault(QString service, QString name);
// True when the store kept the secret.
QCoro::Task<bool> writeToVault(QString service, QString name, QByteArray secret);

} // namespace tessivane
