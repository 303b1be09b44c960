// How a queued job's action is chosen: where the catalogue lists the product on the store it is
// an update, elsewhere a create (a listing whose create failed has no remote id: a create), and an
// end stays an end; and the relaxed commits of the jobs' bookkeeping.
#include "data/AppDatabase.h"
#include "data/sqlite/SqliteDatabase.h"
#include "data/sqlite/SqliteStatement.h"
#include "support/Await.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <stdexcept>

using namespace tessivane;
using namespace tessivane::test;

TEST(PublishJobs, TheActionFollowsTheListingAsTheJobIsWritten) {
    TestDatabase t;
    AppDatabase& db = t.db();
    await(db.upsertProduct(makeProduct("p", "A", 1)));
    await(db.recordListing({.productId = "p",
                            .storeConnectionId = "A",
                            .remoteId = "41",
                            .status = ListingStatus::listed,
                            .updatedAt = 1},
                           true, {}));
    await(db.recordListing({.productId = "p",
                            .storeConnectionId = "B",
                            .status = ListingStatus::failed,
                            .updatedAt = 1},
                           false, "timeout"));
    QList<PublishJob> jobs;
    for (const auto& [store, action] :
         {std::pair{"A", JobAction::create}, std::pair{"B", JobAction::update},
          std::pair{"C", JobAction::create}, std::pair{"D", JobAction::end}}) {
        jobs.append({.productId = "p", .storeConnectionId = store, .action = action});
    }
    await(db.enqueueJobs(jobs));
    QMap<QString, JobAction> actions;
    for (const PublishJob& job : await(db.listJobs())) {
        actions.insert(job.storeConnectionId, job.action);
    }
    EXPECT_EQ(actions, (QMap<QString, JobAction>{{"A", JobAction::update},
                                                 {"B", JobAction::create},
                                                 {"C", JobAction::create},
                                                 {"D", JobAction::end}}));
}

// A relaxed commit skips only its own sync: the connection syncs every commit again afterwards,
// also after one that failed and rolled back, and what it wrote is there.
TEST(Commits, ARelaxedOneLeavesTheConnectionSyncingEveryCommit) {
    QTemporaryDir dir;
    SqliteDatabase db(dir.filePath("t.db"));
    db.exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; CREATE TABLE t (v INTEGER)");
    const auto synchronous = [&] {
        auto row = db.prepare("PRAGMA synchronous", false);
        row->step();
        return row->valueAt(0).toInt();
    };
    db.transaction(SqliteDatabase::Durability::relaxed,
                   [&] { db.exec("INSERT INTO t VALUES (1)"); });
    EXPECT_EQ(synchronous(), 2);
    EXPECT_THROW(db.transaction(SqliteDatabase::Durability::relaxed,
                                [&] {
                                    db.exec("INSERT INTO t VALUES (2)");
                                    throw std::runtime_error("refused");
                                }),
                 std::runtime_error);
    EXPECT_EQ(synchronous(), 2);
    auto rows = db.prepare("SELECT group_concat(v) FROM t", false);
    rows->step();
    EXPECT_EQ(rows->valueAt(0).toString(), "1");
}
