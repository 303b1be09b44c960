/*
 * Stores a secret key as Base64 text in one file and creates it on first use. loadOrCreateKey
 * generates a key only when no file exists; a file that cannot be read or decoded throws instead,
 * since a replacement key could not open data sealed with the old one.
 */
#include "core/platform/FileKeyStore.h"

#include "core/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sodium.h>

namespace tessivane {

FileKeyStore::FileKeyStore(QString path)
    : _path(std::move(path)) {}

bool FileKeyStore::exists() const {
    return QFileInfo::exists(_path);
}

QByteArray FileKeyStore::load() const {
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError(QStringLiteral("credential_key_unreadable"));
    }
    QByteArray key = QByteArray::fromBase64(file.readAll().trimmed());
    if (key.size() != crypto_secretbox_KEYBYTES) {
        throw AppError(QStringLiteral("credential_key_invalid"));
    }
    return key;
}

void FileKeyStore::store(const QByteArray& key) const {
    QDir().mkpath(QFileInfo(_path).absolutePath());
    // Writes to a temporary file that commit renames into place, so a failed write leaves an
    // existing key intact.
    QSaveFile file(_path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw AppError(QStringLiteral("credential_key_unwritable"));
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(key.toBase64());
    // Also fails when the write before it did.
    if (!file.commit()) {
        throw AppError(QStringLiteral("credential_key_unwritable"));
    }
}

QCoro::Task<QByteArray> FileKeyStore::loadOrCreateKey() {
    if (exists()) {
        co_return load();
    }
    // A repeated call returns 1, so only a negative result is an error.
    if (sodium_init() < 0) {
        throw AppError(QStringLiteral("crypto_unavailable"));
    }
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    store(key);
    co_return key;
}

} // namespace tessivane
