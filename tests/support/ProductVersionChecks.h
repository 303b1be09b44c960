#pragma once

#include "data/AppDatabase.h"

namespace tessivane::test {

// What every catalogue engine must do with product versions: a save over the version a form
// read; one over a version another save (or a sale) moved past refused with what is stored and
// nothing written; a save over that newer version ("keep mine") taken. Records gtest failures.
void checkProductVersions(AppDatabase& db);

} // namespace tessivane::test
