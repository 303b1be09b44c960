#pragma once

#include "data/AppDatabase.h"
#include "data/RecordIds.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tessivane::test {

// A catalogue file in its own temporary folder, with a key file there for credentials. With
// TESSIVANE_TEST_CATALOGUE=server (the data and service tests' second run, which TestMain sets
// for --catalogue-on-server) the catalogue is a
// database of its own on the run's PostgreSQL server instead, so every query those tests make
// runs on both engines.
class TestDatabase {
public:
    TestDatabase();

    QString path() const { return _dir.filePath(QStringLiteral("tessivane.db")); }
    QString keyPath() const { return _dir.filePath(QStringLiteral("credentials.key")); }
    // Opens (creating or upgrading) the catalogue; each call opens a new connection.
    std::unique_ptr<AppDatabase> open() const;
    // The file's path, or the server database's connection string.
    QString address() const;
    AppDatabase& db();

private:
    QTemporaryDir _dir;
    mutable QString _server;
    std::unique_ptr<AppDatabase> _db;
};

// A product with the given id, SKU and update time; the other fields are plain values.
LocalProduct makeProduct(const QString& id, const QString& sku, qint64 updatedAt,
                         const QString& title = QStringLiteral("Item"));

} // namespace tessivane::test
