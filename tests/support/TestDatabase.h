#pragma once

#include "data/AppDatabase.h"
#include "data/RecordIds.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tessivane::test {

// A catalogue file in its own temporary folder, with a key file there for credentials.
class TestDatabase {
public:
    TestDatabase();

    QString path() const { return _dir.filePath(QStringLiteral("tessivane.db")); }
    QString keyPath() const { return _dir.filePath(QStringLiteral("credentials.key")); }
    // Opens (creating or upgrading) the file; each call opens a new connection.
    std::unique_ptr<AppDatabase> open() const;
    AppDatabase& db();

private:
    QTemporaryDir _dir;
    std::unique_ptr<AppDatabase> _db;
};

// A product with the given id, SKU and update time; the other fields are plain values.
LocalProduct makeProduct(const QString& id, const QString& sku, qint64 updatedAt,
                         const QString& title = QStringLiteral("Item"));

} // namespace tessivane::test
