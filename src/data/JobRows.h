#pragma once

#include "data/PublishJob.h"

namespace tessivane {

class SqlDatabase;

// Writes the product's job on the store, or asks again for the one it has (inside the caller's
// transaction): one job per product and store, its action chosen from the listing as written.
void enqueueJob(SqlDatabase& db, const PublishJob& job);

} // namespace tessivane
