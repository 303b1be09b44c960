#pragma once

#include "data/CatalogueServer.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace tessivane {

class KeyStore;

// The catalogue this computer works on: the file of its data folder, or the shop's server
// chosen for it ("catalogue-server.json" in the data folder: the server's address, and its
// password protected with the key store's key as store credentials are).
struct ChosenCatalogue {
    // What AppDatabase opens: the file's path, or the server's connection string.
    QString address;
    // What the operator reads: the path, or the server's address without its password.
    QString shown;
    // The shared folder of the server's desks' photos and videos; empty for the data folder.
    QString mediaFolder = {};
};

QCoro::Task<ChosenCatalogue> chosenCatalogue(QString dataFolder, std::shared_ptr<KeyStore> keys);
// From now on this computer works on the server's catalogue, with its media under
// `mediaFolder` (empty: the data folder).
QCoro::Task<void> chooseServer(QString dataFolder, std::shared_ptr<KeyStore> keys,
                               CatalogueServer server, QString mediaFolder);
// From now on this computer works on its own file again.
void chooseThisComputer(const QString& dataFolder);

} // namespace tessivane
