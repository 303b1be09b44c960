#pragma once

#include "data/AppDatabase.h"
#include "data/CatalogueChoice.h"
#include "providers/Provider.h"

#include <QList>
#include <QString>

#include <optional>

namespace tessivane {

// The catalogue this computer works on (chosenCatalogue: the file in the per-user
// application-support folder, or the shop's server chosen with `db use-server`), opened once
// for the process.
extern const AsyncProvider<AppDatabase*> databaseProvider;
// The configured stores, newest first.
extern const AsyncProvider<QList<StoreConnection>> storesProvider;

// Where the catalogue file lives: "tessivane.db" in the application-support folder.
QString defaultDatabasePath();
// The catalogue this computer works on, read from its data folder; its media folder becomes
// this program's (setMediaRoot).
QCoro::Task<ChosenCatalogue> chosenCatalogueHere();
// Opens the server's catalogue (which proves its address and login, and makes or upgrades its
// schema), then makes it this computer's from the next start, with the desks' shared media
// folder (empty: the data folder; one that cannot be reached is refused first); the opened
// catalogue is given.
QCoro::Task<std::unique_ptr<AppDatabase>> chooseServerHere(CatalogueServer server,
                                                           QString mediaFolder);
// This computer works on its own file again from the next start, its media in its data folder.
void chooseThisComputerHere();

} // namespace tessivane
