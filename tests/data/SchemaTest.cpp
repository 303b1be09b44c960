/*
 * Checks what opening a catalogue file does to its schema: a new file gets the full version 8
 * layout, an older one is brought up to it with its rows kept, a current one stays as it is and a
 * newer one is refused untouched. Older and newer files are built by hand through a raw SQLite
 * connection, with user_version stamped to say which version they are. That connection is closed
 * before the program opens the file. The result is then read through the program's own queries,
 * through raw SQL, or both.
 */
#include "core/FormatApiError.h"
#include "core/L10n.h"
#include "support/Await.h"
#include "support/RawSqlite.h"
#include "support/TestDatabase.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// The version 1 layout, without location_code. These texts describe files that already exist, so
// they stay as they are when the current schema moves on.
const char* const kV1Products = R"(CREATE TABLE products (
  id TEXT PRIMARY KEY, store_connection_id TEXT, sku TEXT, title TEXT, description TEXT,
  price REAL, msrp REAL, weight REAL, weight_unit TEXT, category TEXT, brand TEXT, size TEXT,
  color TEXT, stock INTEGER, status TEXT, remote_id TEXT, last_error TEXT, created_at INTEGER,
  updated_at INTEGER))";

// Differs from version 1 by location_code, placed fourth, after sku.
const char* const kV2Products = R"(CREATE TABLE products (
  id TEXT PRIMARY KEY, store_connection_id TEXT, sku TEXT, location_code TEXT, title TEXT,
  description TEXT, price REAL, msrp REAL, weight REAL, weight_unit TEXT, category TEXT,
  brand TEXT, size TEXT, color TEXT, stock INTEGER, status TEXT, remote_id TEXT,
  last_error TEXT, created_at INTEGER, updated_at INTEGER))";

// Must run after one of the products tables above, since it ends by inserting a product. The
// insert names no location_code, so it fits both layouts.
const char* const kOtherV1Tables = R"(
CREATE TABLE store_connections (id TEXT PRIMARY KEY, platform TEXT NOT NULL, label TEXT,
  base_url TEXT NOT NULL, credentials_json TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE media (id TEXT PRIMARY KEY, product_id TEXT NOT NULL, type TEXT NOT NULL,
  local_path TEXT NOT NULL, remote_url TEXT, sort_order INTEGER,
  FOREIGN KEY(product_id) REFERENCES products(id));
CREATE TABLE publish_log (id INTEGER PRIMARY KEY AUTOINCREMENT, product_id TEXT,
  success INTEGER, message TEXT, created_at INTEGER);
INSERT INTO products (id, sku, title, created_at, updated_at) VALUES ('p1', 'OLD-1', 'Kept', 1, 2);
)";

// A null or non-numeric result reads as 0.
qlonglong count(RawSqlite& raw, const QString& sql) {
    return raw.scalar(sql).toLongLong();
}

// One older file to upgrade: the name becomes the suffix of the test's name, the version goes into
// user_version, and the SQL creates that version's products table.
struct UpgradeCase {
    const char* name;
    int version;
    const char* productsSql;
};

class SchemaUpgrade : public ::testing::TestWithParam<UpgradeCase> {};

} // namespace

TEST(Schema, FreshFileHasAllTablesAtVersionEightWithLocationCodeFourth) {
    TestDatabase t;
    t.db();
    RawSqlite raw(t.path());
    EXPECT_EQ(raw.scalar("PRAGMA user_version").toInt(), 8);
    EXPECT_EQ(count(raw, "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name IN "
                         "('store_connections','products','media','publish_log','local_users',"
                         "'listings','listing_media','publish_jobs','sales','sales_sync',"
                         "'sales_checks','seen_orders','sale_questions')"),
              13);
    // cid counts from 0, so 3 is the fourth column.
    EXPECT_EQ(raw.scalar("SELECT cid FROM pragma_table_info('products') WHERE name='location_code'")
                  .toInt(),
              3);
    // WAL mode is recorded in the file itself, so this second connection sees what the program
    // set.
    EXPECT_EQ(raw.scalar("PRAGMA journal_mode").toString(), "wal");
    // The prefix leaves out the indexes SQLite makes by itself for keys, which are named
    // sqlite_autoindex.
    EXPECT_EQ(
        count(raw, "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name LIKE 'idx_%'"),
        4);
}

TEST_P(SchemaUpgrade, OlderFileGainsWhatItLacksAndKeepsItsRows) {
    const UpgradeCase& c = GetParam();
    TestDatabase t;
    {
        // The block closes the raw connection before the program opens the file.
        RawSqlite raw(t.path());
        raw.exec(c.productsSql);
        raw.exec(kOtherV1Tables);
        raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(c.version));
    }
    auto db = t.open();
    const auto product = await(db->getProduct("p1"));
    ASSERT_TRUE(product.has_value());
    EXPECT_EQ(product->title, "Kept");
    EXPECT_EQ(product->locationCode, "");

    RawSqlite raw(t.path());
    EXPECT_EQ(raw.scalar("PRAGMA user_version").toInt(), 8);
    // Exactly one: the version 1 file gains the column, and the version 2 file, which has it
    // already, must not be given a second.
    EXPECT_EQ(
        count(raw, "SELECT COUNT(*) FROM pragma_table_info('products') WHERE name='location_code'"),
        1);
    // The kept product p1 has no store, so the upgrade has nothing to turn into a listing.
    EXPECT_EQ(count(raw, "SELECT COUNT(*) FROM listings"), 0);
    EXPECT_EQ(count(raw, "SELECT COUNT(*) FROM publish_jobs"), 0);
    EXPECT_EQ(count(raw, "SELECT COUNT(*) FROM sales"), 0);
    EXPECT_EQ(count(raw, "SELECT COUNT(*) FROM sale_questions"), 0);
    // Each stored product starts at version 1, so the first edit of it saves over that.
    EXPECT_EQ(product->version, 1);
    EXPECT_EQ(count(raw, "SELECT COUNT(*) FROM sqlite_master WHERE name='local_users'"), 1);
    // Added columns land at the end, location_code first and then version, so in a file that began
    // at version 1 location_code is not fourth as in a fresh one. Code that reads products must go
    // by column name, not position.
    if (c.version == 1) {
        EXPECT_EQ(raw.scalar("SELECT group_concat(name) FROM (SELECT name FROM "
                             "pragma_table_info('products') ORDER BY cid DESC LIMIT 2)")
                      .toString(),
                  "version,location_code");
    }
}

INSTANTIATE_TEST_SUITE_P(FromVersions, SchemaUpgrade,
                         ::testing::Values(UpgradeCase{"v1", 1, kV1Products},
                                           UpgradeCase{"v2", 2, kV2Products}),
                         [](const auto& info) { return std::string(info.param.name); });

// Version 3 kept one store and one remote id per product: each becomes that store's listing,
// with the media's addresses, and nothing else changes.
TEST(Schema, AVersionThreeCatalogueBecomesListingsWithNothingLost) {
    TestDatabase t;
    {
        RawSqlite raw(t.path());
        // Version 3 is built from the version 2 products table plus local_users and the stamp.
        raw.exec(kV2Products);
        raw.exec(kOtherV1Tables);
        raw.exec(R"(
CREATE TABLE local_users (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL, name TEXT, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL);
INSERT INTO products (id, store_connection_id, sku, title, status, remote_id, last_error,
  created_at, updated_at) VALUES
  ('pub', 's1', 'A', 'Published', 'published', '901', '', 1, 10),
  ('fail', 's1', 'B', 'Failed', 'failed', '', 'HTTP 500', 1, 11),
  ('again', 's2', 'C', 'Saved again', 'ready', '77', '', 1, 12),
  ('never', 's2', 'D', 'Never sent', 'ready', '', '', 1, 13),
  ('local', NULL, 'E', 'Local only', 'ready', '', '', 1, 14);
INSERT INTO media VALUES ('m1', 'pub', 'photo', '/p/a.jpg', 'https://cdn/a.jpg', 0),
  ('m2', 'pub', 'video', '/v/a.mp4', 'https://cdn/a.mp4', 1),
  ('m3', 'never', 'photo', '/p/d.jpg', '', 0);
PRAGMA user_version = 3;)");
    }
    auto db = t.open();
    EXPECT_EQ(await(db->storedSchemaVersion()), 8);
    // The five products inserted above and p1 from the shared tables.
    EXPECT_EQ(await(db->countProducts(std::nullopt, std::nullopt)), 6);
    const QList<Listing> all = await(db->listListings(std::nullopt));
    // "local" and p1 have no store, so they get no listing.
    ASSERT_EQ(all.size(), 4);
    struct Expected {
        const char* product;
        const char* store;
        const char* remoteId;
        ListingStatus status;
        const char* error;
    };
    // A remote id makes the listing listed, even for "again", whose product status was ready.
    // Without one it is failed and carries the stored error, as "HTTP 500", or not_published where
    // there was none.
    for (const Expected& e :
         {Expected{"pub", "s1", "901", ListingStatus::listed, ""},
          Expected{"fail", "s1", "", ListingStatus::failed, "HTTP 500"},
          Expected{"again", "s2", "77", ListingStatus::listed, ""},
          Expected{"never", "s2", "", ListingStatus::failed, "not_published"}}) {
        const QList<Listing> found = await(db->listListings(QString(e.product), QString(e.store)));
        ASSERT_EQ(found.size(), 1) << e.product;
        EXPECT_EQ(found[0].remoteId, e.remoteId) << e.product;
        EXPECT_EQ(found[0].status, e.status) << e.product;
        EXPECT_EQ(found[0].lastError, e.error) << e.product;
    }
    // The addresses are keyed by media id, so each one stays tied to its own file.
    EXPECT_EQ(await(db->listListings(QString("pub")))[0].mediaUrls,
              (QMap<QString, QString>{{"m1", "https://cdn/a.jpg"}, {"m2", "https://cdn/a.mp4"}}));
    EXPECT_TRUE(await(db->listListings(QString("local"))).isEmpty());
    // The products and their media as they were.
    EXPECT_EQ(await(db->getProduct("pub"))->remoteId, "901");
    EXPECT_EQ(await(db->listMedia("pub")).value(0).remoteUrl, "https://cdn/a.jpg");
    // The code the upgrade writes as an error must have a readable message, since it is stored
    // like any other failure.
    EXPECT_EQ(formatApiError(QStringLiteral("not_published"), L10n("en")), "Not published yet");
}

TEST(Schema, ReopeningACurrentFileChangesNothing) {
    TestDatabase t;
    await(t.db().upsertProduct(makeProduct("a", "S1", 5)));
    // Opens the same file again, now already at version 8, so the upgrade must find nothing to do
    // and leave the saved product in place.
    auto again = t.open();
    EXPECT_EQ(await(again->storedSchemaVersion()), 8);
    EXPECT_EQ(await(again->countProducts(std::nullopt, std::nullopt)), 1);
}

// A newer program's catalogue (the operator went back to an older build) is refused, the
// message names both versions, and the file keeps every byte.
TEST(Schema, ANewerCatalogueIsRefusedAndLeftUnchanged) {
    TestDatabase t;
    {
        RawSqlite raw(t.path());
        raw.exec(kV1Products);
        raw.exec(kOtherV1Tables);
        raw.exec("CREATE TABLE future_things (id TEXT)");
        // One above the current version 8, the nearest version that must be refused. Raising the
        // schema version means raising this too, along with the numbers in the messages below.
        raw.exec("PRAGMA user_version = 9");
    }
    QFile file(t.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // Closing here also lets the second readAll start from the beginning of the file after it is
    // reopened.
    file.close();

    QString shown;
    try {
        auto db = t.open();
        // Ends the test if the open succeeds; otherwise the message is built from the exception as
        // the operator would read it.
        FAIL() << "opened";
    } catch (const std::exception& error) {
        shown = formatApiError(error, L10n("en"));
    }
    EXPECT_TRUE(shown.contains("catalogue version 9")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("up to version 8")) << shown.toStdString();

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Switching a file to WAL rewrites its header, so the version has to be checked before the
    // journal mode is set, not just before the tables are changed.
    EXPECT_EQ(file.readAll(), before);
    EXPECT_FALSE(QFile::exists(t.path() + "-wal"));
}
