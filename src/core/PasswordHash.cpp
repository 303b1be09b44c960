/*
 * Creates and checks stored passwords in two formats, told apart by the Argon2id prefix. hash
 * writes the current form, verify handles both, and needsUpgrade tells the caller which ones to
 * hash again. verify and legacyHash share legacyDigest, so the older digest is computed in one
 * way.
 */
#include "core/PasswordHash.h"

#include "core/AppError.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <sodium.h>

namespace tessivane {

namespace {

const QLatin1String kArgon2idPrefix("$argon2id$");

// sodium_init returns 1 when already initialized, so this can run before each use and only a
// negative result is a failure.
void requireSodium() {
    if (sodium_init() < 0) {
        throw AppError(QStringLiteral("crypto_unavailable"));
    }
}

QString legacyDigest(const QString& salt, const QString& password) {
    const QByteArray input = (salt + QLatin1Char('\n') + password).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}

} // namespace

QString PasswordHash::hash(const QString& password) {
    requireSodium();
    const QByteArray utf8 = password.toUtf8();
    char stored[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(stored, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw AppError(QStringLiteral("password_hash_failed"));
    }
    return QString::fromLatin1(stored);
}

bool PasswordHash::verify(const QString& password, const QString& stored) {
    if (stored.startsWith(kArgon2idPrefix)) {
        requireSodium();
        const QByteArray utf8 = password.toUtf8();
        // The salt and cost limits are read from the stored string, so hashes made with other
        // limits still verify.
        return crypto_pwhash_str_verify(stored.toLatin1().constData(), utf8.constData(),
                                        static_cast<unsigned long long>(utf8.size())) == 0;
    }
    const QStringList pieces = stored.split(QLatin1Char('$'));
    // A generated salt is URL-safe Base64 and holds no dollar sign, so the older form splits into
    // exactly salt and digest.
    if (pieces.size() != 2) {
        return false;
    }
    return legacyDigest(pieces[0], password) == pieces[1];
}

bool PasswordHash::needsUpgrade(const QString& stored) {
    return !stored.startsWith(kArgon2idPrefix);
}

QString PasswordHash::legacyHash(const QString& salt, const QString& password) {
    return salt + QLatin1Char('$') + legacyDigest(salt, password);
}

QString PasswordHash::legacyHash(const QString& password) {
    QByteArray salt(16, Qt::Uninitialized);
    // Four 32-bit values fill the 16 bytes exactly; the two numbers must change together.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), 4);
    return legacyHash(QString::fromLatin1(salt.toBase64(QByteArray::Base64UrlEncoding)), password);
}

} // namespace tessivane
