/*
 * Checks the product queries of AppDatabase on four products whose change times, 100 to 400, give
 * the newest-first order x, new, mid, old. Searching, listing, counting and paging all have to
 * follow that order and the same filter rules. Two more tests cover the order in which operations
 * run and large id lists.
 */
#include "support/Await.h"
#include "support/RawSqlite.h"
#include "support/TestDatabase.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

class ProductQueries : public ::testing::Test {
protected:
    void SetUp() override {
        // "ABC" and "abc" differ only in case, which separates the exact SKU lookup from the
        // search that ignores case.
        for (const auto& p : {makeProduct("old", "ABC", 100, "Blue Jacket"),
                              makeProduct("new", "ABC", 300, "Red Shirt"),
                              makeProduct("mid", "abc", 200, "blue scarf"),
                              makeProduct("x", "ZED-9", 400, "Lamp")}) {
            await(db().upsertProduct(p));
        }
    }
    AppDatabase& db() { return t.db(); }
    TestDatabase t;
};

} // namespace

TEST_F(ProductQueries, FindBySkuIsExactNewestFirstAndHonoursExcludeId) {
    struct Case {
        QString sku;
        std::optional<QString> excludeId;
        std::optional<QString> expected;
    };
    // Both "old" and "new" carry ABC, so the newer one is found until it is excluded. The SKU is
    // trimmed first, a blank one finds nothing, and an empty excludeId excludes nothing.
    for (const Case& c : std::vector<Case>{
             {"ABC", std::nullopt, "new"},
             {"  ABC  ", std::nullopt, "new"},
             {"ABC", "", "new"},
             {"ABC", "new", "old"},
             {"abc", std::nullopt, "mid"},
             {"AB", std::nullopt, std::nullopt},
             {"   ", std::nullopt, std::nullopt},
             {"", std::nullopt, std::nullopt},
         }) {
        const auto found = await(db().findProductBySku(c.sku, c.excludeId));
        EXPECT_EQ(found ? std::optional<QString>(found->id) : std::nullopt, c.expected)
            << "sku '" << c.sku.toStdString() << "'";
    }
}

TEST_F(ProductQueries, NextAvailableSkuTakesTheFirstFreeSuffix) {
    await(db().upsertProduct(makeProduct("a1", "ABC-1", 1)));
    await(db().upsertProduct(makeProduct("a2", "ABC-2", 1)));
    // The SKU is trimmed, then numbers are tried upwards from 1. "FREE" still gets a suffix
    // although no product uses it, and an empty SKU stays empty.
    EXPECT_EQ(await(db().nextAvailableSku(" ABC ")), "ABC-3");
    EXPECT_EQ(await(db().nextAvailableSku("FREE")), "FREE-1");
    EXPECT_EQ(await(db().nextAvailableSku("")), "");
}

TEST_F(ProductQueries, NextAvailableSkuFallsBackToTheTimeWhenAllNumbersAreTaken) {
    RawSqlite raw(t.path());
    // Occupies FULL-1 to FULL-9999 with a single statement.
    raw.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
             "INSERT INTO products (id, sku, created_at, updated_at) "
             "SELECT 'f' || i, 'FULL-' || i, 1, 1 FROM n");
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QString sku = await(db().nextAvailableSku("FULL"));
    ASSERT_TRUE(sku.startsWith("FULL-"));
    // Skips the five characters of "FULL-". The rest must be a time in milliseconds; text that is
    // no number would convert to 0 and fail.
    EXPECT_GE(sku.mid(5).toLongLong(), before);
}

TEST_F(ProductQueries, ListAndCountAgreeForEveryFilter) {
    struct Case {
        std::optional<QString> query;
        std::optional<qint64> after;
        QStringList expected;
    };
    // The query is trimmed, ignores case and looks in both title and SKU: "BLUE" finds two titles,
    // "zed" the SKU ZED-9. A blank query filters nothing. The time limit is inclusive, so 200
    // keeps "mid", while 150 drops "old" from the matches for "blue".
    for (const Case& c : std::vector<Case>{
             {std::nullopt, std::nullopt, {"x", "new", "mid", "old"}},
             {"", std::nullopt, {"x", "new", "mid", "old"}},
             {"  ", std::nullopt, {"x", "new", "mid", "old"}},
             {"BLUE", std::nullopt, {"mid", "old"}},
             {" abc ", std::nullopt, {"new", "mid", "old"}},
             {"zed", 400, {"x"}},
             {std::nullopt, 200, {"x", "new", "mid"}},
             {"blue", 150, {"mid"}},
             {"nothing", std::nullopt, {}},
         }) {
        const auto listed = await(db().listProducts(c.query, {.updatedAfterMs = c.after}));
        EXPECT_EQ(idsOf(listed), c.expected) << c.query.value_or("<null>").toStdString();
        EXPECT_EQ(await(db().listProductIds(c.query, c.after)), c.expected);
        EXPECT_EQ(await(db().countProducts(c.query, c.after)), c.expected.size());
    }
}

TEST_F(ProductQueries, LimitAndOffsetPage) {
    EXPECT_EQ(idsOf(await(db().listProducts(std::nullopt, {.limit = 2}))),
              QStringList({"x", "new"}));
    EXPECT_EQ(idsOf(await(db().listProducts(std::nullopt, {.limit = 2, .offset = 2}))),
              QStringList({"mid", "old"}));
    // SQLite accepts OFFSET only after a LIMIT, so an offset without a limit is a case of its own.
    EXPECT_EQ(idsOf(await(db().listProducts(std::nullopt, {.offset = 3}))), QStringList({"old"}));
}

TEST_F(ProductQueries, UpsertReplacesAndOperationsRunInTheOrderIssued) {
    LocalProduct p = makeProduct("x", "ZED-9", 500, "Lamp v2");
    // Issue a write and a read back to back; the read must see the write.
    auto write = db().upsertProduct(p);
    auto read = db().getProduct("x");
    await(std::move(write));
    EXPECT_EQ(await(std::move(read))->title, "Lamp v2");
    // The upsert replaced x, so there are still four products.
    EXPECT_EQ(await(db().countProducts(std::nullopt, std::nullopt)), 4);
}

// Equal change times list in one order everywhere; records by id come back in the order asked
// for, across the statement's chunks, without unknown ids.
TEST_F(ProductQueries, IdsAndRecordsByIdKeepOneOrder) {
    // All of these share the time 500, later than any fixture product, so they fill the first 1200
    // places of the list.
    for (int i = 0; i < 1200; ++i) {
        await(db().upsertProduct(makeProduct(QString("same-%1").arg(i), "S", 500)));
    }
    const QStringList ids = await(db().listProductIds(std::nullopt, std::nullopt));
    ASSERT_EQ(ids.size(), 1204);
    // The last one inserted leads among equal times. Sorting by id text, descending, would put
    // "same-999" first instead.
    EXPECT_EQ(ids.first(), "same-1199");
    // This page lies wholly among the equal times, where an unstable order would show.
    EXPECT_EQ(idsOf(await(db().listProducts(std::nullopt, {.limit = 20, .offset = 600}))),
              ids.mid(600, 20));

    // Asks in the reverse of the listing order, so records returned in the usual order would fail.
    QStringList asked = ids;
    std::reverse(asked.begin(), asked.end());
    asked.insert(700, "missing");
    const auto products = await(db().productsByIds(asked));
    asked.removeAll("missing");
    EXPECT_EQ(idsOf(products), asked);
    EXPECT_EQ(products.last().title, "Item");
    EXPECT_TRUE(await(db().productsByIds({})).isEmpty());
}
