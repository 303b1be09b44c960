/*
 * Keeps one random key in the server's catalogue_key table, sealed under the login password.
 * catalogueKeyOn does the work on a connection of its own: it takes the password out of the
 * connection string, locks, then opens the stored key or makes, seals and inserts a new one. seal
 * and unseal are mirror images that share the byte layout and sealingKey, so a change to one needs
 * the same change in the other. loadOrCreateKey moves all of this off the caller's thread.
 */
#include "data/postgres/ServerKeyStore.h"

#include "core/AppError.h"
#include "core/Background.h"
#include "data/postgres/PostgresDatabase.h"

#include <libpq-fe.h>
#include <sodium.h>

namespace tessivane {

namespace {

// Marks the layout of the sealed text; unseal refuses text that does not start with it.
constexpr const char* kSealedPrefix = "tvkey1:";

// The password libpq reads from the connection string.
QByteArray passwordOf(const QString& conninfo) {
    char* error = nullptr;
    // libpq does the parsing, so quoting and the URI form are read here just as they are when
    // connecting.
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (options == nullptr) {
        PQfreemem(error);
        throw AppError(QStringLiteral("invalid_server_address"));
    }
    QByteArray password;
    for (PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
        if (qstrcmp(option->keyword, "password") == 0 && option->val != nullptr) {
            // Copied, because PQconninfoFree releases the option's own text.
            password = option->val;
        }
    }
    PQconninfoFree(options);
    return password;
}

// The key that seals the catalogue's key, drawn from the password and the sealed key's salt.
QByteArray sealingKey(const QByteArray& password, const unsigned char* salt) {
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    // The same password, salt and limits give the same key. Changing the limits or the algorithm
    // would leave the keys already stored impossible to open. The call fails mostly for want of
    // memory.
    if (crypto_pwhash(reinterpret_cast<unsigned char*>(key.data()),
                      static_cast<unsigned long long>(key.size()), password.constData(),
                      static_cast<unsigned long long>(password.size()), salt,
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw AppError(QStringLiteral("crypto_unavailable"));
    }
    return key;
}

QString seal(const QByteArray& catalogueKey, const QByteArray& password) {
    // The layout is salt, nonce, then the authentication code with the encrypted key. For a key of
    // 32 bytes that is 16 + 24 + 16 + 32 = 88 bytes, or 120 characters of Base64 after the prefix.
    QByteArray box(crypto_pwhash_SALTBYTES + crypto_secretbox_NONCEBYTES +
                       crypto_secretbox_MACBYTES + catalogueKey.size(),
                   Qt::Uninitialized);
    auto* salt = reinterpret_cast<unsigned char*>(box.data());
    unsigned char* nonce = salt + crypto_pwhash_SALTBYTES;
    // Salt and nonce lie side by side, so one call fills both. They need not be secret and are
    // stored in the open, as unseal needs them.
    randombytes_buf(salt, crypto_pwhash_SALTBYTES + crypto_secretbox_NONCEBYTES);
    const QByteArray key = sealingKey(password, salt);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(catalogueKey.constData()),
                          static_cast<unsigned long long>(catalogueKey.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    return QLatin1String(kSealedPrefix) + QString::fromLatin1(box.toBase64());
}

QByteArray unseal(const QString& sealed, const QByteArray& password) {
    const qsizetype fixed =
        crypto_pwhash_SALTBYTES + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    const QByteArray box =
        sealed.startsWith(QLatin1String(kSealedPrefix))
            ? QByteArray::fromBase64(sealed.mid(QLatin1String(kSealedPrefix).size()).toLatin1())
            : QByteArray();
    // Text without the prefix gave an empty box and ends here too. The exact length, 88 bytes,
    // also keeps the pointers below within the box and the opened key within its 32 bytes.
    if (box.size() != fixed + crypto_secretbox_KEYBYTES) {
        throw AppError(QStringLiteral("catalogue_key_unreadable"));
    }
    const auto* salt = reinterpret_cast<const unsigned char*>(box.constData());
    const unsigned char* nonce = salt + crypto_pwhash_SALTBYTES;
    const QByteArray key = sealingKey(password, salt);
    QByteArray opened(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    // The length passed is 88 - 16 - 24 = 48: the authentication code and the key. A wrong
    // password derives another key, the code does not match, and nothing is returned.
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(opened.data()), nonce + crypto_secretbox_NONCEBYTES,
            static_cast<unsigned long long>(box.size() - crypto_pwhash_SALTBYTES -
                                            crypto_secretbox_NONCEBYTES),
            nonce, reinterpret_cast<const unsigned char*>(key.constData())) != 0) {
        throw AppError(QStringLiteral("catalogue_key_unreadable"));
    }
    return opened;
}

// Reads the catalogue's key, or makes and seals it when the server has none yet: desks that ask
// at once take turns, and every one of them gets the key the first one made.
QByteArray catalogueKeyOn(const QString& conninfo) {
    // sodium_init gives 1 when the library was already set up, so just a negative result is a
    // failure.
    if (sodium_init() < 0) {
        throw AppError(QStringLiteral("crypto_unavailable"));
    }
    // Read before connecting, so a malformed connection string fails without reaching for the
    // server.
    const QByteArray password = passwordOf(conninfo);
    PostgresDatabase db(conninfo);
    QByteArray key;
    db.transaction([&] {
        // Taken before the SELECT and held until the transaction ends. Without it two desks could
        // both find no row and each make a key.
        db.exec(
            QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('tessivane:catalogue-key'))"));
        auto stored =
            db.prepare(QStringLiteral("SELECT sealed FROM catalogue_key WHERE id = 1"), false);
        if (stored->step()) {
            key = unseal(stored->valueAt(0).toString(), password);
            // Leaves the lambda, not the function: the transaction commits with nothing written.
            return;
        }
        // Both ways through the lambda assign the key afresh, so a transaction that is run again
        // leaves nothing of the earlier run in it.
        key = QByteArray(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
        randombytes_buf(key.data(), static_cast<size_t>(key.size()));
        db.prepare(QStringLiteral("INSERT INTO catalogue_key (id, sealed) VALUES (1, ?)"), false)
            ->bindAll({seal(key, password)})
            .run();
    });
    return key;
}

} // namespace

ServerKeyStore::ServerKeyStore(QString conninfo)
    : _conninfo(std::move(conninfo)) {}

QCoro::Task<QByteArray> ServerKeyStore::loadOrCreateKey() {
    // A connection of its own and a deliberately slow key derivation: off the caller's thread.
    auto reading = runInBackground([conninfo = _conninfo] { return catalogueKeyOn(conninfo); });
    co_return co_await reading;
}

} // namespace tessivane
