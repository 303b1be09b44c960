/*
 * Opens the catalogue file at its default path and lists the stores from it; the stores wait for
 * the same database entry, so they do not open the file themselves.
 */
#include "providers/DatabaseProviders.h"

#include "providers/Registry.h"

#include <QDir>
#include <QStandardPaths>

namespace tessivane {

QString defaultDatabasePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("tessivane.db"));
}

const AsyncProvider<AppDatabase*> databaseProvider{
    QStringLiteral("databaseProvider"),
    [](Ref&) -> QCoro::Task<AppDatabase*> {
        auto opening = AppDatabase::open(defaultDatabasePath());
        co_return co_await opening;
    },
};

const AsyncProvider<QList<StoreConnection>> storesProvider{
    QStringLiteral("storesProvider"),
    [](Ref& ref) -> QCoro::Task<QList<StoreConnection>> {
        // Watching makes the list depend on the database entry, and a failed opening fails the
        // list too.
        auto opening = ref.watchFuture(databaseProvider);
        AppDatabase* db = co_await opening;
        auto listing = db->listStores();
        co_return co_await listing;
    },
};

} // namespace tessivane
