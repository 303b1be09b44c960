#pragma once

#include "data/AppDatabase.h"
#include "providers/DatabaseProviders.h"
#include "providers/Registry.h"

namespace tessivane::test {

// Makes `registry` hand out `db` as the catalogue.
inline void useDatabase(Registry& registry, AppDatabase* db) {
    registry.overrideWith(databaseProvider,
                          [db](Ref&) -> QCoro::Task<AppDatabase*> { co_return db; });
}

} // namespace tessivane::test
