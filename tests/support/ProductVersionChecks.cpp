#include "support/ProductVersionChecks.h"

#include "data/EditConflict.h"
#include "support/Await.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace tessivane::test {

namespace {

LocalMedia photoOf(const QString& product, const QString& id) {
    return {.id = id,
            .productId = product,
            .type = QStringLiteral("photo"),
            .localPath = QStringLiteral("/photos/") + id + QStringLiteral(".jpg"),
            .remoteUrl = QString(),
            .sortOrder = 0};
}

} // namespace

void checkProductVersions(AppDatabase& db) {
    LocalProduct made = makeProduct(QStringLiteral("pv"), QStringLiteral("PV-1"), 1);
    made.stock = 2;
    EXPECT_EQ(await(db.saveProduct(made, {photoOf(made.id, QStringLiteral("m0"))},
                                   MediaRows::replaceAll, std::nullopt, {})),
              1);

    // Two desks read version 1; the first to save takes version 2.
    LocalProduct mine = *await(db.getProduct(made.id));
    LocalProduct theirs = mine;
    ASSERT_EQ(mine.version, 1);
    theirs.title = QStringLiteral("Theirs");
    EXPECT_EQ(await(db.saveProduct(theirs, {}, MediaRows::upsertGiven, std::nullopt, {})), 2);

    mine.title = QStringLiteral("Mine");
    try {
        await(db.saveProduct(mine, {photoOf(made.id, QStringLiteral("m1"))}, MediaRows::replaceAll,
                             std::nullopt, {}));
        ADD_FAILURE() << "a save over an overtaken version went through";
    } catch (const EditConflict& conflict) {
        EXPECT_EQ(conflict.code(), QStringLiteral("product_changed_elsewhere"));
        EXPECT_EQ(conflict.theirs().title, QStringLiteral("Theirs"));
        EXPECT_EQ(conflict.theirs().version, 2);
    }
    // Nothing of the refused save was written: neither the product nor its media.
    EXPECT_EQ(await(db.getProduct(made.id))->title, QStringLiteral("Theirs"));
    const QList<LocalMedia> media = await(db.listMedia(made.id));
    ASSERT_EQ(media.size(), 1);
    EXPECT_EQ(media.first().id, QStringLiteral("m0"));

    // A sale changes the stock an open edit holds: saving that edit asks too.
    LocalProduct beforeSale = *await(db.getProduct(made.id));
    ASSERT_TRUE(await(db.recordDeskSale(made.id)).has_value());
    EXPECT_THROW(await(db.upsertProduct(beforeSale)), EditConflict);
    EXPECT_EQ(await(db.getProduct(made.id))->stock, 1);

    // Keep mine: saved over the version the conflict showed.
    mine.version = await(db.getProduct(made.id))->version;
    EXPECT_EQ(await(db.saveProduct(mine, {}, MediaRows::upsertGiven, std::nullopt, {})),
              mine.version + 1);
    EXPECT_EQ(await(db.getProduct(made.id))->title, QStringLiteral("Mine"));
    // Version 0 writes over whatever is stored.
    LocalProduct unchecked = mine;
    unchecked.version = 0;
    unchecked.title = QStringLiteral("Unchecked");
    await(db.upsertProduct(unchecked));
    EXPECT_EQ(await(db.getProduct(made.id))->title, QStringLiteral("Unchecked"));
}

} // namespace tessivane::test
