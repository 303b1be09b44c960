/*
 * Finds the catalogue this computer works on, opens it for the registry and changes that choice.
 * The default path's folder is where the choice is read and written, even when the catalogue is on
 * a server. Each function that reads or changes the choice also sets the media root, so the two
 * stay together.
 */
#include "providers/DatabaseProviders.h"

#include "core/AppError.h"
#include "core/MediaRoot.h"
#include "providers/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tessivane {

QString defaultDatabasePath() {
    // Qt derives this folder from the organisation and application names, so these must be set
    // before the first call. The folder need not exist yet.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("tessivane.db"));
}

QCoro::Task<ChosenCatalogue> chosenCatalogueHere() {
    const QString path = defaultDatabasePath();
    // chooseServerHere writes with the same folder and key store arguments; change them together,
    // or a stored choice is not found again.
    auto choosing =
        chosenCatalogue(QFileInfo(path).absolutePath(), AppDatabase::systemKeyStore(path));
    const ChosenCatalogue chosen = co_await choosing;
    setMediaRoot(chosen.mediaFolder);
    co_return chosen;
}

QCoro::Task<std::unique_ptr<AppDatabase>> chooseServerHere(CatalogueServer server,
                                                           QString mediaFolder) {
    const QString path = defaultDatabasePath();
    if (!mediaFolder.isEmpty()) {
        // Checked before the server is contacted, so a refused folder leaves the stored choice and
        // the media root as they were.
        if (!mediaFolderReachable(mediaFolder)) {
            throw AppError(QStringLiteral("media_folder_unreachable:") + mediaFolder);
        }
        mediaFolder = QFileInfo(mediaFolder).absoluteFilePath();
    }
    // The server is opened before the choice is written: if this throws, the computer keeps its
    // present catalogue.
    auto opening =
        AppDatabase::create(server.conninfo(), AppDatabase::systemKeyStore(server.conninfo()));
    std::unique_ptr<AppDatabase> opened = co_await opening;
    auto choosing = chooseServer(QFileInfo(path).absolutePath(), AppDatabase::systemKeyStore(path),
                                 server, mediaFolder);
    co_await choosing;
    setMediaRoot(mediaFolder);
    co_return opened;
}

void chooseThisComputerHere() {
    chooseThisComputer(QFileInfo(defaultDatabasePath()).absolutePath());
    setMediaRoot({});
}

// The media root is set before the catalogue opens. The entry holds a plain pointer, so
// invalidating it does not delete the database.
const AsyncProvider<AppDatabase*> databaseProvider{
    QStringLiteral("databaseProvider"),
    [](Ref&) -> QCoro::Task<AppDatabase*> {
        auto choosing = chosenCatalogueHere();
        const ChosenCatalogue chosen = co_await choosing;
        auto opening = AppDatabase::open(chosen.address);
        co_return co_await opening;
    },
};

// The list is kept as it was read: it is read again after the database entry changes or this one
// is invalidated.
const AsyncProvider<QList<StoreConnection>> storesProvider{
    QStringLiteral("storesProvider"),
    [](Ref& ref) -> QCoro::Task<QList<StoreConnection>> {
        auto opening = ref.watchFuture(databaseProvider);
        AppDatabase* db = co_await opening;
        auto listing = db->listStores();
        co_return co_await listing;
    },
};

} // namespace tessivane
