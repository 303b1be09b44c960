/*
 * Creates catalogue files for tests and fills in sample products, with the asynchronous opening
 * awaited so that callers get a ready database.
 */
#include "support/TestDatabase.h"

#include "core/platform/FileKeyStore.h"
#include "support/Await.h"

namespace tessivane::test {

TestDatabase::TestDatabase() = default;

std::unique_ptr<AppDatabase> TestDatabase::open() const {
    return await(AppDatabase::create(path(), std::make_shared<FileKeyStore>(keyPath())));
}

AppDatabase& TestDatabase::db() {
    // Opened on first use and then kept, so later calls share one connection, unlike open().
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
