#pragma once

#include "data/AppDatabase.h"
#include "providers/Provider.h"

#include <QList>
#include <QString>

#include <optional>

namespace tessivane {

// The catalogue in the per-user application-support folder, opened once for the process.
extern const AsyncProvider<AppDatabase*> databaseProvider;
// The configured stores, newest first.
extern const AsyncProvider<QList<StoreConnection>> storesProvider;

// Where the catalogue file lives: "tessivane.db" in the application-support folder.
QString defaultDatabasePath();

} // namespace tessivane
