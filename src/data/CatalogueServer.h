#pragma once

#include <QString>

#include <optional>

namespace tessivane {

// Where a shop's catalogue server is, as the operator gives it:
// "postgresql://user[:password]@host[:port]/database[?sslrootcert=/path/ca.pem]".
struct CatalogueServer {
    QString host = {};
    int port = 5432;
    QString database = {};
    QString user = {};
    QString password = {};
    // A certificate authority to check the server's certificate and name against.
    QString caFile = {};

    // None for an address that is not such a URI (another scheme, no host, database or user,
    // a port that is not one).
    static std::optional<CatalogueServer> fromUri(const QString& uri);

    // The loopback address ("localhost", 127.0.0.0/8, "::1").
    bool loopback() const;
    // libpq's connection string: TLS is required unless the server is on the loopback
    // address; with a CA file the certificate and the host name are checked (verify-full).
    QString conninfo() const;
    // "postgresql://user@host:port/database", never the password: what the program shows.
    QString shown() const;
};

} // namespace tessivane
