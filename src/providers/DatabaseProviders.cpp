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
        const QString path = defaultDatabasePath();
        co_return co_await AppDatabase::open(path);
    },
};

const AsyncProvider<QList<StoreConnection>> storesProvider{
    QStringLiteral("storesProvider"),
    [](Ref& ref) -> QCoro::Task<QList<StoreConnection>> {
        AppDatabase* db = co_await ref.watchFuture(databaseProvider);
        co_return co_await db->listStores();
    },
};

AsyncProvider<QList<LocalProduct>> productsProvider(const std::optional<QString>& query) {
    const QString key = query ? QStringLiteral("productsProvider(\"%1\")").arg(*query)
                              : QStringLiteral("productsProvider(null)");
    return {key, [query](Ref& ref) -> QCoro::Task<QList<LocalProduct>> {
                AppDatabase* db = co_await ref.watchFuture(databaseProvider);
                co_return co_await db->listProducts(query);
            }};
}

} // namespace tessivane
