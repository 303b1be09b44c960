/*
 * Keeps secrets in the Windows Credential Manager with synchronous calls, so neither coroutine
 * suspends to wait. Reading and writing build the same target name, and read errors are mapped to
 * the VaultAnswer that SystemKeyStore acts on.
 */
#include "core/platform/SystemVault.h"

// windows.h first: wincred.h builds on its types.
// clang-format off
#include <windows.h>
#include <wincred.h>
// clang-format on

namespace tessivane {

namespace {

// One generic credential per secret, named "<service>/<name>", for this user on this machine.
std::wstring targetOf(const QString& service, const QString& name) {
    // Service "Tessivane" and name "credentials-key" give "Tessivane/credentials-key"; changing
    // this form would leave stored secrets unfound.
    return (service + QLatin1Char('/') + name).toStdWString();
}

} // namespace

QCoro::Task<VaultRead> readFromVault(QString service, QString name) {
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(targetOf(service, name).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        switch (GetLastError()) {
        case ERROR_NOT_FOUND:
            co_return VaultRead{VaultAnswer::notFound, {}};
        case ERROR_NO_SUCH_LOGON_SESSION:
            co_return VaultRead{VaultAnswer::noVault, {}};
        default:
            co_return VaultRead{VaultAnswer::refused, {}};
        }
    }
    // The blob belongs to credential, so it is copied by its explicit size before CredFree.
    const QByteArray secret(reinterpret_cast<const char*>(credential->CredentialBlob),
                            qsizetype(credential->CredentialBlobSize));
    CredFree(credential);
    co_return VaultRead{VaultAnswer::found, secret};
}

QCoro::Task<bool> writeToVault(QString service, QString name, QByteArray secret) {
    // target and user are named variables because the structure holds bare pointers, which must
    // stay valid until CredWriteW returns.
    std::wstring target = targetOf(service, name);
    std::wstring user = QStringLiteral("Tessivane").toStdWString();
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.UserName = user.data();
    credential.CredentialBlobSize = DWORD(secret.size());
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(secret.data());
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    co_return CredWriteW(&credential, 0) != FALSE;
}

} // namespace tessivane
