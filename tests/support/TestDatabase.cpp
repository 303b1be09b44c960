/*
 * Chooses where a test's catalogue lives and opens it. address() yields a file path, or a server
 * database's connection string when the environment asks for one. open() connects there afresh,
 * while db() opens one connection on first use and keeps it for the object's life.
 */
#include "support/TestDatabase.h"

#include "core/platform/FileKeyStore.h"
#include "support/Await.h"

#ifndef Q_OS_WIN
#include "support/PostgresServer.h"
#endif

#include <stdexcept>

namespace tessivane::test {

TestDatabase::TestDatabase() = default;

QString TestDatabase::address() const {
#ifndef Q_OS_WIN
    if (qEnvironmentVariable("TESSIVANE_TEST_CATALOGUE") == QLatin1String("server")) {
        // Made once and remembered, so a later open() reaches the same database and finds the rows
        // written before.
        if (_server.isEmpty()) {
            QString why;
            PostgresServer* server = PostgresServer::shared(&why);
            if (server == nullptr) {
                throw std::runtime_error(why.toStdString());
            }
            _server = server->createDatabase();
        }
        return _server;
    }
#endif
    return path();
}

std::unique_ptr<AppDatabase> TestDatabase::open() const {
    return await(AppDatabase::create(address(), std::make_shared<FileKeyStore>(keyPath())));
}

AppDatabase& TestDatabase::db() {
    if (!_db) {
        _db = open();
    }
    return *_db;
}

LocalProduct makeProduct(const QString& id, const QString& sku, qint64 updatedAt,
                         const QString& title) {
    LocalProduct p;
    p.id = id;
    p.sku = sku;
    p.title = title;
    p.price = 10;
    p.status = ProductStatus::ready;
    p.createdAt = updatedAt;
    p.updatedAt = updatedAt;
    return p;
}

} // namespace tessivane::test
