#pragma once

#include <QString>

namespace tessivane {

// Stored passwords. New hashes are Argon2id strings (libsodium, interactive limits). Older
// accounts hold salt + "$" + SHA-256 hex, where the salt is 16 random bytes in URL-safe
// Base64 and the digest covers the salt text, a line feed and the password as typed; those
// still verify and are upgraded at the next sign-in.
class PasswordHash {
public:
    static QString hash(const QString& password);
    static bool verify(const QString& password, const QString& stored);
    // True when `stored` is in the older salted SHA-256 form.
    static bool needsUpgrade(const QString& stored);

    // The older form, for a given salt text (tests and migration checks).
    static QString legacyHash(const QString& salt, const QString& password);
    static QString legacyHash(const QString& password);
};

} // namespace tessivane
