#pragma once

#include "core/platform/KeyStore.h"

#include <QString>

namespace tessivane {

// The key a shop server's catalogue protects its store logins with, one for all its desks: made
// by the first desk that needs it and kept on the server sealed with a key drawn from the
// catalogue's login password (Argon2id). A desk that signs in to the server opens it; a copy of
// the database alone does not. A desk signing in with another password cannot
// ("catalogue_key_unreadable").
class ServerKeyStore : public KeyStore {
public:
    // `conninfo`: the server's connection string, with the password.
    explicit ServerKeyStore(QString conninfo);

    QCoro::Task<QByteArray> loadOrCreateKey() override;

private:
    QString _conninfo;
};

} // namespace tessivane
