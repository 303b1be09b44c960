/*
 * Checks how catalogue rows turn into records and back. Rows reach fromMap either as maps built by
 * hand or, in the first test, through a real database row written with raw SQL. Equality after
 * toMap and fromMap stands for the whole record, so a field dropped on the way there or back shows
 * up without being named. The last test hands an open database to a shared helper that checks
 * saving over an overtaken version.
 */
#include "core/AppError.h"
#include "data/LocalMedia.h"
#include "data/LocalProduct.h"
#include "data/LocalUserRow.h"
#include "data/StoreConnection.h"
#include "support/Await.h"
#include "support/ProductVersionChecks.h"
#include "support/RawSqlite.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

TEST(ProductRecord, NullColumnsReadWithTheirDefaults) {
    TestDatabase t;
    // Opening the catalogue creates the products table, which the raw insert below needs.
    t.db();
    RawSqlite(t.path()).exec(
        "INSERT INTO products (id, created_at, updated_at) VALUES ('n', 1, 2)");
    const auto p = await(t.db().getProduct("n"));
    ASSERT_TRUE(p.has_value());
    EXPECT_FALSE(p->storeConnectionId.has_value());
    EXPECT_EQ(p->price, 0);
    EXPECT_EQ(p->msrp, 0);
    EXPECT_EQ(p->weight, 0);
    // Stock defaults to 1, while price, msrp and weight default to 0.
    EXPECT_EQ(p->stock, 1);
    EXPECT_EQ(p->status, ProductStatus::draft);
    EXPECT_EQ(p->weightUnit, "lb");
    EXPECT_EQ(p->sku, "");
    EXPECT_EQ(p->remoteId, "");
}

TEST(ProductRecord, FromMapAcceptsIntegerPricesAndRejectsBrokenRequiredFields) {
    // A complete valid row, so that in the loop below the single replaced column is the reason for
    // the throw.
    QVariantMap row = makeProduct("x", "S", 7).toMap();
    row["price"] = 12; // an INTEGER column value
    row["status"] = "published";
    const LocalProduct p = LocalProduct::fromMap(row);
    EXPECT_EQ(p.price, 12.0);
    EXPECT_EQ(p.status, ProductStatus::published);
    EXPECT_EQ(LocalProduct::fromMap(p.toMap()), p);

    // The cases cover a null in a required column, a value of the wrong type (the number 5 as id
    // is not converted to text) and a status name outside the known set.
    for (const auto& [column, bad] :
         std::vector<std::pair<QString, QVariant>>{{"id", QVariant()},
                                                   {"id", 5},
                                                   {"created_at", "yesterday"},
                                                   {"updated_at", QVariant()},
                                                   {"price", "ten"},
                                                   {"status", "archived"}}) {
        // A fresh copy for each case keeps one broken column from hiding the next.
        QVariantMap broken = row;
        broken[column] = bad;
        EXPECT_THROW(LocalProduct::fromMap(broken), AppError) << column.toStdString();
    }
}

TEST(ProductRecord, CopyWithChangesOnlyItsFieldsAndNeverClears) {
    LocalProduct p = makeProduct("x", "S", 7);
    p.storeConnectionId = "store-1";
    // A field left unset in the changes means "keep the old value", so an empty set of changes
    // gives an equal record.
    const LocalProduct unchanged = p.copyWith({});
    EXPECT_EQ(unchanged, p);

    // The product starts with createdAt 7. Passing updatedAt 9 moves that field alone, and the
    // store id set above survives because the changes do not mention it.
    const LocalProduct changed =
        p.copyWith({.status = ProductStatus::failed, .lastError = "boom", .updatedAt = 9});
    EXPECT_EQ(changed.storeConnectionId, "store-1");
    EXPECT_EQ(changed.status, ProductStatus::failed);
    EXPECT_EQ(changed.lastError, "boom");
    EXPECT_EQ(changed.updatedAt, 9);
    EXPECT_EQ(changed.createdAt, 7);
    EXPECT_EQ(changed.sku, "S");
}

TEST(OtherRecords, NullOptionalColumnsAndRoundTrips) {
    // A null remote_url reads as empty text and a null sort_order as 0, so callers need not handle
    // a missing value.
    const LocalMedia m = LocalMedia::fromMap({{"id", "m"},
                                              {"product_id", "p"},
                                              {"type", "photo"},
                                              {"local_path", "/a.jpg"},
                                              {"remote_url", QVariant()},
                                              {"sort_order", QVariant()}});
    EXPECT_EQ(m.remoteUrl, "");
    EXPECT_EQ(m.sortOrder, 0);
    EXPECT_EQ(LocalMedia::fromMap(m.toMap()), m);

    const StoreConnection s = StoreConnection::fromMap({{"id", "s"},
                                                        {"platform", "shopify"},
                                                        {"label", QVariant()},
                                                        {"base_url", "https://x"},
                                                        {"credentials_json", "{}"},
                                                        {"created_at", 3}});
    EXPECT_EQ(s.label, "");
    EXPECT_EQ(s.platform, StorePlatform::shopify);
    // The platform is an enum in the record but goes back into the map as its text name, the same
    // form fromMap reads.
    EXPECT_EQ(s.toMap().value("platform"), "shopify");
    EXPECT_EQ(StoreConnection::fromMap(s.toMap()), s);

    const LocalUserRow u = LocalUserRow::fromMap({{"id", "u"},
                                                  {"email", "a@b.c"},
                                                  {"password_hash", "h"},
                                                  {"name", QVariant()},
                                                  {"created_at", 1},
                                                  {"updated_at", 2}});
    EXPECT_EQ(u.name, "");
    EXPECT_EQ(LocalUserRow::fromMap(u.toMap()), u);
}

TEST(ProductRecord, ASaveOverAnOvertakenVersionIsRefusedWithWhatIsStored) {
    TestDatabase t;
    // The steps and expectations are in the helper, which works on whatever database it is given.
    checkProductVersions(t.db());
}
