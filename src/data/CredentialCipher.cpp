/*
 * Seals credential text under a symmetric key and opens it again. The constructor readies
 * libsodium and checks the key length, so the two methods can use the key without checking it.
 * Both depend on one byte layout: the nonce first, then the authentication tag and ciphertext.
 */
#include "data/CredentialCipher.h"

#include "core/AppError.h"

#include <sodium.h>

namespace tessivane {

namespace {

const QString kPrefix = QStringLiteral("tvenc1:");

AppError undecryptable() {
    return AppError(QStringLiteral("credentials_undecryptable"));
}

const unsigned char* bytes(const QByteArray& a) {
    return reinterpret_cast<const unsigned char*>(a.constData());
}

} // namespace

CredentialCipher::CredentialCipher(QByteArray key)
    : _key(std::move(key)) {
    if (sodium_init() < 0) {
        throw AppError(QStringLiteral("crypto_unavailable"));
    }
    if (_key.size() != crypto_secretbox_KEYBYTES) {
        throw AppError(QStringLiteral("credential_key_invalid"));
    }
}

CredentialCipher::~CredentialCipher() {
    sodium_memzero(_key.data(), static_cast<size_t>(_key.size()));
}

QString CredentialCipher::protectCredentials(const QString& plainJson) const {
    const QByteArray plain = plainJson.toUtf8();
    // For the two-byte text {} the box holds 24 + 16 + 2 = 42 bytes, which makes 56 Base64
    // characters, or 63 with the prefix.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // Each call needs a fresh nonce, because reusing one under the same key breaks secretbox's
    // secrecy. Equal texts therefore give different stored values.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, bytes(plain),
                          static_cast<unsigned long long>(plain.size()), nonce, bytes(_key));
    return kPrefix + QString::fromLatin1(box.toBase64());
}

QString CredentialCipher::unprotectCredentials(const QString& stored) const {
    const QString trimmed = stored.trimmed();
    if (trimmed.startsWith(QLatin1Char('{'))) {
        return stored;
    }
    if (!trimmed.startsWith(kPrefix)) {
        throw undecryptable();
    }
    const auto decoded = QByteArray::fromBase64Encoding(trimmed.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& box = decoded.decoded;
    // Must come before the subtractions below, which would give a negative size for a short box.
    // Exactly 40 bytes is accepted and stands for an empty text.
    if (!decoded || box.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        throw undecryptable();
    }
    const qsizetype cipherSize = box.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    // The tag is verified here, so a wrong key or an altered byte ends in the error, not in
    // garbled text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   bytes(box) + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(cipherSize), bytes(box),
                                   bytes(_key)) != 0) {
        throw undecryptable();
    }
    return QString::fromUtf8(plain);
}

} // namespace tessivane
