/*
 * Checks how AppDatabase keeps the media of products: order, grouping, the choice of thumbnail,
 * replacement, deletion, and that a failed operation changes nothing. The fixture covers the cases
 * the tests need: product a has a video, a try-on and a photo, b only a video, c one photo and d
 * nothing. The last test also opens the database file through RawSqlite to plant failing triggers
 * and read a row directly.
 */
#include "core/AppError.h"
#include "support/Await.h"
#include "support/RawSqlite.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// The local path follows from the id, so an expected thumbnail of "/m/a1" means the row a1.
LocalMedia media(const QString& id, const QString& product, const QString& type, qint64 order) {
    return {.id = id,
            .productId = product,
            .type = type,
            .localPath = "/m/" + id,
            .remoteUrl = {},
            .sortOrder = order};
}

class Media : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& p : {"a", "b", "c", "d"}) {
            await(db().upsertProduct(makeProduct(p, p, 1)));
        }
        // The rows are handed over as a3, a1, a2, so returning them in insertion order would fail
        // the tests that expect a2, a1, a3.
        await(db().replaceMediaForProduct("a", {media("a3", "a", "photo", 3),
                                                media("a1", "a", "tryon", 1),
                                                media("a2", "a", "video", 0)}));
        await(db().replaceMediaForProduct("b", {media("b1", "b", "video", 0)}));
        await(db().insertMedia(media("c1", "c", "photo", 5)));
    }
    AppDatabase& db() { return t.db(); }
    TestDatabase t;
};

} // namespace

TEST_F(Media, ListedBySortOrderAndGroupedPerProduct) {
    EXPECT_EQ(idsOf(await(db().listMedia("a"))), QStringList({"a2", "a1", "a3"}));
    EXPECT_TRUE(await(db().listMediaForProducts({})).isEmpty());

    const auto grouped = await(db().listMediaForProducts({"c", "a", "d"}));
    // d has no media and gets no entry here, unlike in thumbPathsFor, which answers for every id
    // asked.
    EXPECT_EQ(grouped.keys(), QStringList({"a", "c"}));
    EXPECT_EQ(idsOf(grouped.value("a")), QStringList({"a2", "a1", "a3"}));
    EXPECT_EQ(idsOf(grouped.value("c")), QStringList({"c1"}));
}

TEST_F(Media, ThumbnailIsTheFirstImageAndNullForVideoOnlyOrNoMedia) {
    // a2 comes first by sort order but is a video, so the try-on a1 is taken.
    EXPECT_EQ(await(db().firstThumbPath("a")), "/m/a1");
    EXPECT_EQ(await(db().firstThumbPath("b")), std::nullopt);

    const auto thumbs = await(db().thumbPathsFor({"a", "b", "c", "d"}));
    // value() would give nullopt for a missing key too, so only the size shows that b and d have
    // entries.
    EXPECT_EQ(thumbs.size(), 4);
    EXPECT_EQ(thumbs.value("a"), "/m/a1");
    EXPECT_EQ(thumbs.value("b"), std::nullopt);
    EXPECT_EQ(thumbs.value("c"), "/m/c1");
    EXPECT_EQ(thumbs.value("d"), std::nullopt);
}

TEST_F(Media, ReplaceSwapsTheWholeListAndDeleteRemovesProductAndMedia) {
    await(db().replaceMediaForProduct("a", {media("n1", "a", "photo", 0)}));
    EXPECT_EQ(idsOf(await(db().listMedia("a"))), QStringList({"n1"}));

    await(db().deleteProduct("a"));
    EXPECT_FALSE(await(db().getProduct("a")).has_value());
    EXPECT_TRUE(await(db().listMedia("a")).isEmpty());
    EXPECT_EQ(idsOf(await(db().listMedia("b"))), QStringList({"b1"}));
}

TEST_F(Media, AFailureHalfwayLeavesTheRowsAsTheyWere) {
    RawSqlite raw(t.path());
    // SQLite itself fails the second statement of each operation.
    raw.exec("CREATE TRIGGER fail_insert BEFORE INSERT ON media WHEN new.id = 'bad' "
             "BEGIN SELECT RAISE(ABORT, 'injected'); END;"
             "CREATE TRIGGER fail_delete BEFORE DELETE ON media WHEN old.product_id = 'b' "
             "BEGIN SELECT RAISE(ABORT, 'injected'); END;");

    // "ok" can be inserted before "bad" aborts, so the rollback must remove it again and bring
    // back the three old rows.
    EXPECT_THROW(await(db().replaceMediaForProduct(
                     "a", {media("ok", "a", "photo", 0), media("bad", "a", "photo", 1)})),
                 AppError);
    EXPECT_EQ(idsOf(await(db().listMedia("a"))), QStringList({"a2", "a1", "a3"}));

    // The trigger refuses to delete b1, and the product must then stay along with its media.
    EXPECT_THROW(await(db().deleteProduct("b")), AppError);
    EXPECT_TRUE(await(db().getProduct("b")).has_value());
    EXPECT_EQ(idsOf(await(db().listMedia("b"))), QStringList({"b1"}));

    // The connection is still usable after the rollbacks.
    await(db().logPublish("a", true, "ok"));
    EXPECT_EQ(raw.scalar("SELECT success FROM publish_log WHERE product_id = 'a'").toInt(), 1);
}
