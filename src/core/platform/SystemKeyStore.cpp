/*
 * Finds or makes the credentials key: an existing key file wins, then the vault is asked, and a
 * new random key is made only when the vault is absent or has no entry. The order matters, since a
 * second key could not read what the first one protected.
 */
#include "core/platform/SystemKeyStore.h"

#include "core/AppError.h"
#include "core/platform/SystemVault.h"

#include <sodium.h>

namespace tessivane {

namespace {

const QString kKeyName = QStringLiteral("credentials-key");

} // namespace

SystemKeyStore::SystemKeyStore(QString service, QString fallbackKeyFile)
    : _service(std::move(service))
    , _fallback(std::move(fallbackKeyFile)) {}

QCoro::Task<QByteArray> SystemKeyStore::loadOrCreateKey() {
    if (_fallback.exists()) {
        auto loading = _fallback.loadOrCreateKey();
        co_return co_await loading;
    }
    auto reading = readFromVault(_service, kKeyName);
    const VaultRead read = co_await reading;
    if (read.answer == VaultAnswer::found) {
        if (read.secret.size() != crypto_secretbox_KEYBYTES) {
            throw AppError(QStringLiteral("credential_key_invalid"));
        }
        co_return read.secret;
    }
    if (read.answer == VaultAnswer::refused) {
        // A new key would orphan the credentials protected with the one the store holds.
        throw AppError(QStringLiteral("credential_key_unavailable"));
    }
    if (sodium_init() < 0) {
        throw AppError(QStringLiteral("crypto_unavailable"));
    }
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    // With noVault the write is skipped, and with notFound a failed write falls through; in both
    // cases the key file keeps the key, and the next call finds it there first.
    if (read.answer == VaultAnswer::notFound) {
        auto writing = writeToVault(_service, kKeyName, key);
        if (co_await writing) {
            co_return key;
        }
    }
    _fallback.store(key);
    co_return key;
}

} // namespace tessivane
