#include "data/DatabaseSchema.h"

#include "core/AppError.h"
#include "data/sql/SqlDatabase.h"

namespace tessivane {

namespace {

const char* const kCreateStores = R"(CREATE TABLE store_connections (
  id TEXT PRIMARY KEY,
  platform TEXT NOT NULL,
  label TEXT,
  base_url TEXT NOT NULL,
  credentials_json TEXT NOT NULL,
  created_at INTEGER NOT NULL
))";

const char* const kCreateProducts = R"(CREATE TABLE products (
  id TEXT PRIMARY KEY,
  store_connection_id TEXT,
  sku TEXT,
  location_code TEXT,
  title TEXT,
  description TEXT,
  price REAL,
  msrp REAL,
  weight REAL,
  weight_unit TEXT,
  category TEXT,
  brand TEXT,
  size TEXT,
  color TEXT,
  stock INTEGER,
  status TEXT,
  remote_id TEXT,
  last_error TEXT,
  created_at INTEGER,
  updated_at INTEGER,
  version INTEGER NOT NULL DEFAULT 1
))";

// The reference to products has no cascade, so where foreign keys are enforced a product's media
// rows must be deleted before the product itself.
const char* const kCreateMedia = R"(CREATE TABLE media (
  id TEXT PRIMARY KEY,
  product_id TEXT NOT NULL,
  type TEXT NOT NULL,
  local_path TEXT NOT NULL,
  remote_url TEXT,
  sort_order INTEGER,
  FOREIGN KEY(product_id) REFERENCES products(id)
))";

const char* const kCreatePublishLog = R"(CREATE TABLE publish_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  product_id TEXT,
  success INTEGER,
  message TEXT,
  created_at INTEGER,
  store_connection_id TEXT
))";

const char* const kCreateLocalUsers = R"(CREATE TABLE IF NOT EXISTS local_users (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  name TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
))";

const char* const kCreateListings = R"(CREATE TABLE listings (
  product_id TEXT NOT NULL,
  store_connection_id TEXT NOT NULL,
  remote_id TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL,
  last_error TEXT NOT NULL DEFAULT '',
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (product_id, store_connection_id)
))";

const char* const kCreateListingMedia = R"(CREATE TABLE listing_media (
  product_id TEXT NOT NULL,
  store_connection_id TEXT NOT NULL,
  media_id TEXT NOT NULL,
  remote_url TEXT NOT NULL,
  PRIMARY KEY (product_id, store_connection_id, media_id)
))";

const char* const kCreatePublishJobs = R"(CREATE TABLE publish_jobs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  product_id TEXT NOT NULL,
  store_connection_id TEXT NOT NULL,
  action TEXT NOT NULL,
  include_video INTEGER NOT NULL DEFAULT 0,
  state TEXT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  next_attempt_at INTEGER NOT NULL,
  last_error TEXT NOT NULL DEFAULT '',
  revision INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE (product_id, store_connection_id)
))";

// A sale counts once per store, order and product; the seen orders keep each order's time of
// change as last read, so an order read again unchanged does nothing; the checks keep when each
// listing's stock was last asked for on a store that lists no orders.
const char* const kCreateSales = R"(
CREATE TABLE sales (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  product_id TEXT NOT NULL,
  store_connection_id TEXT NOT NULL,
  order_id TEXT NOT NULL,
  order_number TEXT NOT NULL DEFAULT '',
  quantity INTEGER NOT NULL,
  state TEXT NOT NULL,
  sold_at INTEGER NOT NULL,
  picked_at INTEGER NOT NULL DEFAULT 0,
  UNIQUE (store_connection_id, order_id, product_id)
);
CREATE TABLE sales_sync (
  store_connection_id TEXT PRIMARY KEY,
  cursor_at INTEGER NOT NULL,
  synced_at INTEGER NOT NULL
);
CREATE TABLE sales_checks (
  product_id TEXT NOT NULL,
  store_connection_id TEXT NOT NULL,
  checked_at INTEGER NOT NULL,
  PRIMARY KEY (product_id, store_connection_id)
) WITHOUT ROWID;
CREATE TABLE seen_orders (
  store_connection_id TEXT NOT NULL,
  order_id TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (store_connection_id, order_id)
) WITHOUT ROWID;
)";

// A line of an order whose SKU several products share waits here until the operator says which
// product it sold; one question per store, order and SKU.
const char* const kCreateSaleQuestions = R"(
CREATE TABLE sale_questions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  store_connection_id TEXT NOT NULL,
  order_id TEXT NOT NULL,
  order_number TEXT NOT NULL DEFAULT '',
  sku TEXT NOT NULL,
  quantity INTEGER NOT NULL,
  sold_at INTEGER NOT NULL,
  UNIQUE (store_connection_id, order_id, sku)
);
)";

// Version 3 kept one store and one remote id per product: each product with a store becomes
// that store's listing. Published, or saved again after a publish (a remote id kept), is listed;
// a failed publish stays failed with its error; a store chosen but never sent to is a failed
// listing that says so. The media's addresses were that store's.
const char* const kListingsFromProducts = R"(
INSERT INTO listings (product_id, store_connection_id, remote_id, status, last_error, updated_at)
SELECT id, store_connection_id, COALESCE(remote_id, ''),
  CASE WHEN status = 'published' OR (COALESCE(status, '') <> 'failed' AND COALESCE(remote_id, '') <> '')
    THEN 'listed' ELSE 'failed' END,
  CASE WHEN status = 'published' OR status = 'failed' OR COALESCE(remote_id, '') <> ''
    THEN COALESCE(last_error, '') ELSE 'not_published' END,
  COALESCE(updated_at, 0)
FROM products WHERE COALESCE(store_connection_id, '') <> '';
INSERT INTO listing_media (product_id, store_connection_id, media_id, remote_url)
SELECT m.product_id, p.store_connection_id, m.id, m.remote_url
FROM media m JOIN products p ON p.id = m.product_id
WHERE COALESCE(p.store_connection_id, '') <> '' AND COALESCE(m.remote_url, '') <> '';
)";

// Indexes for look-ups at catalogue scale; they change no result. The publish jobs have none but
// their unique key: the table holds only what is still to be sent, and each index would cost
// every save that queues.
const char* const kCreateIndexes = R"(
CREATE INDEX IF NOT EXISTS idx_products_sku ON products(sku);
CREATE INDEX IF NOT EXISTS idx_products_updated_at ON products(updated_at);
CREATE INDEX IF NOT EXISTS idx_media_product_sort ON media(product_id, sort_order);
CREATE INDEX IF NOT EXISTS idx_listings_store ON listings(store_connection_id, status);
)";

void exec(SqlDatabase& db, const char* sql) {
    db.exec(QString::fromUtf8(sql));
}

} // namespace

void refuseNewerSchema(SqlDatabase& db, int knownVersion) {
    const int version = db.userVersion();
    if (version > knownVersion) {
        throw AppError(QStringLiteral("catalogue_too_new:%1:%2").arg(version).arg(knownVersion));
    }
}

void migrateToCurrentSchema(SqlDatabase& db, int targetVersion) {
    refuseNewerSchema(db, targetVersion);
    // A catalogue at the current version has all of it (its indexes came with that version): an
    // open changes nothing, and on a server takes no lock the other desks' work would wait for.
    if (db.userVersion() == targetVersion) {
        return;
    }
    db.transaction([&] {
        db.holdSchema();
        const int version = db.userVersion();
        if (version == 0) {
            exec(db, kCreateStores);
            exec(db, kCreateProducts);
            exec(db, kCreateMedia);
            exec(db, kCreatePublishLog);
            exec(db, kCreateLocalUsers);
            exec(db, kCreateListings);
            exec(db, kCreateListingMedia);
            exec(db, kCreatePublishJobs);
            exec(db, kCreateSales);
            exec(db, kCreateSaleQuestions);
        } else {
            if (version < 2) {
                exec(db, "ALTER TABLE products ADD COLUMN location_code TEXT");
            }
            if (version < 3) {
                exec(db, kCreateLocalUsers);
            }
            if (version < 4) {
                exec(db, "ALTER TABLE publish_log ADD COLUMN store_connection_id TEXT");
                exec(db, kCreateListings);
                exec(db, kCreateListingMedia);
                exec(db, kListingsFromProducts);
            }
            if (version < 5) {
                exec(db, kCreatePublishJobs);
            }
            if (version < 6) {
                exec(db, kCreateSales);
            }
            if (version < 7) {
                exec(db, kCreateSaleQuestions);
            }
            if (version < 8) {
                exec(db, "ALTER TABLE products ADD COLUMN version INTEGER NOT NULL DEFAULT 1");
            }
        }
        exec(db, kCreateIndexes);
        db.extendSchema();
        if (version < targetVersion) {
            db.setUserVersion(targetVersion);
        }
    });
}

const QStringList& catalogueTables() {
    static const QStringList tables{QStringLiteral("store_connections"),
                                    QStringLiteral("products"),
                                    QStringLiteral("media"),
                                    QStringLiteral("publish_log"),
                                    QStringLiteral("local_users"),
                                    QStringLiteral("listings"),
                                    QStringLiteral("listing_media"),
                                    QStringLiteral("publish_jobs"),
                                    QStringLiteral("sales"),
                                    QStringLiteral("sales_sync"),
                                    QStringLiteral("sales_checks"),
                                    QStringLiteral("seen_orders"),
                                    QStringLiteral("sale_questions")};
    return tables;
}

const QStringList& tablesWithGivenIds() {
    static const QStringList tables{QStringLiteral("publish_log"), QStringLiteral("publish_jobs"),
                                    QStringLiteral("sales"), QStringLiteral("sale_questions")};
    return tables;
}

QList<std::pair<QString, qint64>>
copyCatalogueIn(SqlDatabase& from, SqlDatabase& to,
                const std::function<QString(const QString& stored)>& credentials) {
    if (from.userVersion() != to.userVersion()) {
        throw AppError(QStringLiteral("catalogue_versions_differ"));
    }
    if (to.keepsSkusUnique()) {
        QStringList shared;
        auto sharing = from.prepare(QStringLiteral("SELECT sku FROM products WHERE sku <> '' "
                                                   "GROUP BY sku HAVING COUNT(*) > 1 ORDER BY sku"),
                                    false);
        while (sharing->step()) {
            shared << sharing->valueAt(0).toString();
        }
        if (!shared.isEmpty()) {
            throw AppError(QStringLiteral("catalogue_skus_shared:") +
                           shared.join(QStringLiteral(", ")));
        }
    }
    QList<std::pair<QString, qint64>> copied;
    to.transaction([&] {
        copied.clear();
        for (const QString& table : catalogueTables()) {
            auto any = to.prepare(
                QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" LIMIT 1"), false);
            if (any->step()) {
                throw AppError(QStringLiteral("server_not_empty"));
            }
        }
        for (const QString& table : catalogueTables()) {
            auto rows = from.prepare(QStringLiteral("SELECT * FROM ") + table, false);
            std::unique_ptr<SqlStatement> insert;
            qint64 count = 0;
            while (rows->step()) {
                QVariantList values;
                for (int i = 0; i < rows->columnCount(); ++i) {
                    const bool secret = table == QLatin1String("store_connections") &&
                                        rows->columnName(i) == QLatin1String("credentials_json");
                    values << (secret ? QVariant(credentials(rows->valueAt(i).toString()))
                                      : rows->valueAt(i));
                }
                if (!insert) {
                    QStringList names;
                    for (int i = 0; i < rows->columnCount(); ++i) {
                        names << rows->columnName(i);
                    }
                    insert = to.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(table, names.join(QStringLiteral(", ")),
                                                 QStringList(names.size(), QStringLiteral("?"))
                                                     .join(QStringLiteral(", "))));
                }
                insert->bindAll(values).run();
                ++count;
            }
            copied.append({table, count});
        }
        for (const QString& table : tablesWithGivenIds()) {
            to.continueIds(table);
        }
    });
    return copied;
}

} // namespace tessivane
