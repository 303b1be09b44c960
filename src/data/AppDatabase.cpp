/*
 * Keeps the catalogue (products, media, listings, publish jobs, orders, store logins, local users)
 * in SQLite or PostgreSQL, picked from the form of the path. The coroutine methods that touch the
 * data pack their arguments by value into a lambda, run it on the single DatabaseThread and await
 * the answer, so statements do not run on the caller's thread. The free helpers above the class
 * code take the open connection and open no transaction themselves; a caller that needs several
 * writes to hold together wraps them. Methods that handle store logins ask for the cipher before
 * queueing, and the database thread waits for the key. create() must have opened, checked and
 * migrated the database before other methods use _db.
 */
#include "data/AppDatabase.h"

#include "core/AppError.h"
#include "core/LocationBarcode.h"
#include "core/LogCategories.h"
#include "core/MediaRoot.h"
#include "core/platform/SystemKeyStore.h"
#include "data/CipherSupply.h"
#include "data/CredentialCipher.h"
#include "data/DatabaseSchema.h"
#include "data/DatabaseThread.h"
#include "data/EditConflict.h"
#include "data/JobRows.h"
#include "data/postgres/PostgresDatabase.h"
#include "data/postgres/ServerKeyStore.h"
#include "data/sqlite/SqliteDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace tessivane {

namespace {

// SQLite accepts at most 32766 bound parameters in one statement.
constexpr qsizetype kMaxIdsPerQuery = 32000;

const QString kSelectStores =
    QStringLiteral("SELECT * FROM store_connections ORDER BY created_at DESC");
const QString kSelectStore = QStringLiteral("SELECT * FROM store_connections WHERE id = ?");
const QString kInsertStore = insertSql(
    QStringLiteral("INSERT"), QStringLiteral("store_connections"), StoreConnection::columns());
// Several products may carry the same SKU; the one changed last is the answer.
const QString kSkuQuery =
    QStringLiteral("SELECT * FROM products WHERE sku = ? ORDER BY updated_at DESC LIMIT 1");
const QString kSkuExcludingQuery = QStringLiteral(
    "SELECT * FROM products WHERE sku = ? AND id != ? ORDER BY updated_at DESC LIMIT 1");
const QString kUpsertProduct =
    upsertSql(QStringLiteral("products"), LocalProduct::columns(), {QStringLiteral("id")});
// An upsert despite its name: a media row whose id is already stored is overwritten in place, so
// saving the same picture again does not fail or double it.
const QString kInsertMedia =
    upsertSql(QStringLiteral("media"), LocalMedia::columns(), {QStringLiteral("id")});
const QString kInsertLocalUser =
    insertSql(QStringLiteral("INSERT"), QStringLiteral("local_users"), LocalUserRow::columns());
// rowid settles equal sort_order values by insertion order, so repeated calls choose the same
// picture. thumbPathsFor repeats this type filter and order and has to be changed along with it.
const QString kFirstThumb = QStringLiteral(
    "SELECT local_path FROM media WHERE product_id = ? AND type IN ('photo', 'tryon') "
    "ORDER BY sort_order ASC, rowid ASC LIMIT 1");

// Expects a SKU that is already trimmed, since the comparison is exact. A product being edited
// passes its own id as excludeId so that it is not reported as its own duplicate; an empty id
// counts as none.
std::optional<LocalProduct> findBySku(SqlDatabase& db, const QString& trimmedSku,
                                      const std::optional<QString>& excludeId) {
    const bool exclude = excludeId && !excludeId->isEmpty();
    auto stmt = db.prepare(exclude ? kSkuExcludingQuery : kSkuQuery);
    // The number of values must match the text chosen above: two placeholders with an exclusion,
    // one without.
    stmt->bindAll(exclude ? QVariantList{trimmedSku, *excludeId} : QVariantList{trimmedSku});
    if (!stmt->step()) {
        return std::nullopt;
    }
    return LocalProduct::fromRow(*stmt);
}

// Writes the product whole and gives the version it now has: one above the stored one, 1 for a
// new product. A product read at another version than the stored one is refused (EditConflict,
// nothing written); version 0 writes over whatever is stored. The conditional update takes the
// row first, so two desks saving over the same version meet here and one of them is refused.
qint64 writeProduct(SqlDatabase& db, LocalProduct product) {
    // With 3 stored, a product read at version 3 matches and the row goes to 4; one read at
    // version 2 matches nothing. Run this inside a transaction: otherwise the raised number could
    // be kept while the product's new content is not.
    db.prepare(QStringLiteral("UPDATE products SET version = version + 1 "
                              "WHERE id = ? AND (? = 0 OR version = ?)"))
        ->bindAll({product.id, product.version, product.version})
        .run();
    // Taken straight after the update, because changes() tells of the last write. False means
    // either that no such product exists or that its version differs; the select below tells the
    // two apart.
    const bool stored = db.changes() == 1;
    auto current = db.prepare(QStringLiteral("SELECT * FROM products WHERE id = ?"));
    current->bindAll({product.id});
    if (current->step()) {
        const LocalProduct theirs = LocalProduct::fromRow(*current);
        if (!stored) {
            // The row exists but the update passed it by, so someone saved in between. The
            // exception carries the stored product, which lets the caller show what it collided
            // with.
            throw EditConflict(theirs);
        }
        // The update has already raised the number, so it is read back rather than computed.
        // Without this the caller would be told the version it came with, and its next save would
        // be refused.
        product.version = theirs.version;
    } else {
        // No row under this id. That covers a new product and also one deleted since it was read:
        // saved from version 5, it is inserted again and starts at 1.
        product.version = 1;
    }
    bindRecord(*db.prepare(kUpsertProduct), LocalProduct::columns(), product).run();
    return product.version;
}

// Taken by value because the path is turned into its stored form before binding. The thumbnail
// readers undo this with resolvedMediaPath, so a path written around this helper could resolve
// wrongly.
void insertMediaRow(SqlDatabase& db, LocalMedia m) {
    m.localPath = storedMediaPath(m.localPath);
    bindRecord(*db.prepare(kInsertMedia), LocalMedia::columns(), m).run();
}

// Removes rows, not the picture files they point to.
void deleteMediaOf(SqlDatabase& db, const QString& productId) {
    db.prepare(QStringLiteral("DELETE FROM media WHERE product_id = ?"))
        ->bindAll({productId})
        .run();
}

// The pair of product and store is the key: one listing for each product in each store,
// overwritten on every write.
const QString kUpsertListing =
    upsertSql(QStringLiteral("listings"), Listing::columns(),
              {QStringLiteral("product_id"), QStringLiteral("store_connection_id")});

// withMedia decides what happens to the remote addresses: true replaces the pair's whole set, so
// an empty mediaUrls clears it; false leaves the stored set as it is. As this can be three or more
// statements, callers run it inside a transaction.
void writeListing(SqlDatabase& db, const Listing& listing, bool withMedia) {
    bindRecord(*db.prepare(kUpsertListing), Listing::columns(), listing).run();
    if (!withMedia) {
        return;
    }
    db.prepare(QStringLiteral(
                   "DELETE FROM listing_media WHERE product_id = ? AND store_connection_id = ?"))
        ->bindAll({listing.productId, listing.storeConnectionId})
        .run();
    // The map's key is the media id and its value the address the store gave that picture.
    for (auto it = listing.mediaUrls.cbegin(); it != listing.mediaUrls.cend(); ++it) {
        db.prepare(QStringLiteral("INSERT INTO listing_media (product_id, store_connection_id, "
                                  "media_id, remote_url) VALUES (?, ?, ?, ?) ON CONFLICT "
                                  "(product_id, store_connection_id, media_id) DO UPDATE SET "
                                  "remote_url = excluded.remote_url"))
            ->bindAll({listing.productId, listing.storeConnectionId, it.key(), it.value()})
            .run();
    }
}

// Listings of the statement's rows, newest change first as the statement orders them, with
// their media addresses.
QList<Listing> readListings(SqlDatabase& db, SqlStatement& rows) {
    // The listings are read to the end first and the media queried afterwards, so the two
    // statements are not stepped in turns. Each listing costs one more query.
    QList<Listing> listings;
    while (rows.step()) {
        listings.append(Listing::fromRow(rows));
    }
    for (Listing& listing : listings) {
        auto media = db.prepare(QStringLiteral("SELECT media_id, remote_url FROM listing_media "
                                               "WHERE product_id = ? AND store_connection_id = ?"));
        media->bindAll({listing.productId, listing.storeConnectionId});
        while (media->step()) {
            listing.mediaUrls.insert(media->textAt(0), media->textAt(1));
        }
    }
    return listings;
}

const QString kListingsNewestFirst =
    QStringLiteral(" ORDER BY updated_at DESC, store_connection_id ASC");

// Also serves the UPDATE and DELETE statements with RETURNING, whose changed rows come out through
// the same stepping.
QList<PublishJob> readJobs(SqlStatement& rows) {
    QList<PublishJob> jobs;
    while (rows.step()) {
        jobs.append(PublishJob::fromRow(rows));
    }
    return jobs;
}

// "?, ?, …" for `count` values.
QString placeholders(qsizetype count) {
    // placeholders(3) gives "?,?,?". Zero gives an empty text and so "IN ()", which is why
    // retryJobs and cancelJobs leave early on an empty list.
    return QStringList(count, QStringLiteral("?")).join(QLatin1Char(','));
}

// Runs `read` over the ids a few hundred at a time, each part given as the placeholders of an
// IN list ("?,?,…") and their values. A part is padded to a power of two with its last id, which
// the IN list holds once anyway, so a handful of statement texts serve every length and stay
// prepared (on a server, planned once).
void inChunks(const QStringList& ids,
              const std::function<void(const QString& inList, const QVariantList& values)>& read) {
    // 700 ids make two parts: 512, then 188 padded to 256. No ids means `read` is not called at
    // all. Ids should be distinct: one that falls into two parts has its rows read twice, and
    // callers that append would hold them twice.
    constexpr qsizetype kChunk = 512;
    for (qsizetype start = 0; start < ids.size(); start += kChunk) {
        QVariantList values;
        for (const QString& id : ids.mid(start, kChunk)) {
            values << id;
        }
        // Doubles from 1 until the part fits, so the sizes are 1, 2, 4 up to 512: ten texts at
        // most for one query. As the chunk size is itself a power of two, padding cannot go beyond
        // it.
        qsizetype padded = 1;
        while (padded < values.size()) {
            padded *= 2;
        }
        // The loop condition guarantees at least one id in the part, so there is a last value to
        // repeat.
        const QVariant last = values.last();
        while (values.size() < padded) {
            values << last;
        }
        read(placeholders(padded), values);
    }
}

// One row of the publish history; `storeId` names the store (none for a row of no store).
void insertPublishLog(SqlDatabase& db, const QString& productId, bool success,
                      const QString& message, qint64 now, const QVariant& storeId = {}) {
    // Left out, storeId is an invalid QVariant, which is bound as NULL.
    db.prepare(QStringLiteral("INSERT INTO publish_log (product_id, success, message, "
                              "created_at, store_connection_id) VALUES (?, ?, ?, ?, ?)"))
        ->bindAll({productId, success ? 1 : 0, message, now, storeId})
        .run();
}

// A stored connection with its credentials as the database keeps them: protected, or, when
// reading, in the clear.
StoreConnection withCredentials(StoreConnection store, QString credentials) {
    store.credentialsJson = std::move(credentials);
    return store;
}

// Empty both when the product has no photo or try-on picture and when the first one has no path;
// in the second case later pictures are not tried.
std::optional<QString> firstThumb(SqlDatabase& db, const QString& productId) {
    auto stmt = db.prepare(kFirstThumb);
    stmt->bindAll({productId});
    if (!stmt->step()) {
        return std::nullopt;
    }
    const QVariant path = stmt->valueAt(0);
    return path.isNull() ? std::nullopt
                         : std::optional<QString>(resolvedMediaPath(path.toString()));
}

// Newest change first; among equal times the later insertion first, so every listing of the
// same filter has one order.
const QString kNewestFirst = QStringLiteral(" ORDER BY updated_at DESC, rowid DESC");

// The WHERE conditions shared by listProducts, listProductIds and countProducts.
struct ProductFilter {
    // Either empty or starting with a blank and WHERE, so it can be joined directly behind a table
    // name.
    QString where;
    // In the order of the placeholders in `where`. Callers append their own values after these,
    // because their placeholders come later in the text.
    QVariantList bindings;

    ProductFilter(const std::optional<QString>& query, std::optional<qint64> updatedAfterMs,
                  ListingFilter listings = ListingFilter::any) {
        QStringList conditions;
        // Both job states count as waiting: a job on its way to the store has not arrived yet.
        if (listings == ListingFilter::waiting) {
            conditions << QStringLiteral("id IN (SELECT product_id FROM publish_jobs WHERE state "
                                         "IN ('queued', 'sending'))");
        } else if (listings == ListingFilter::failed) {
            // A product counts as failed through its job or through its listing. The outer
            // brackets keep the OR together when the conditions are joined by AND; without them a
            // search text would apply to one half of it.
            conditions << QStringLiteral(
                "(id IN (SELECT product_id FROM publish_jobs WHERE state = 'failed') OR id IN "
                "(SELECT product_id FROM listings WHERE status = 'failed'))");
        }
        // A query of nothing but blanks is the same as no query.
        const QString trimmed = query ? query->trimmed() : QString();
        if (!trimmed.isEmpty()) {
            conditions << QStringLiteral("(title LIKE ? OR sku LIKE ?)");
            const QString pattern = QLatin1Char('%') + trimmed + QLatin1Char('%');
            // Bound twice, once for the title and once for the SKU.
            bindings << pattern << pattern;
        }
        if (updatedAfterMs) {
            // Inclusive: a product changed exactly at the given moment is in the result.
            conditions << QStringLiteral("updated_at >= ?");
            bindings << *updatedAfterMs;
        }
        if (!conditions.isEmpty()) {
            where = QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        }
    }
};

// Empty when nothing matches; rows after the first are not read, so a query that can match several
// needs its own ORDER BY.
template <typename Record>
std::optional<Record> firstRow(SqlDatabase& db, const QString& sql, const QVariantList& bindings) {
    auto stmt = db.prepare(sql);
    stmt->bindAll(bindings);
    if (!stmt->step()) {
        return std::nullopt;
    }
    return Record::fromRow(*stmt);
}

} // namespace

// Opens nothing yet: _db stays empty until create() fills it on the database thread.
AppDatabase::AppDatabase(QString path, std::shared_ptr<KeyStore> keys)
    : _path(std::move(path))
    , _cipher(std::make_unique<CipherSupply>(std::move(keys)))
    , _thread(std::make_unique<DatabaseThread>()) {}

AppDatabase::~AppDatabase() {
    // Statements still waiting for the credential key fail rather than wait forever; then the
    // queued statements finish before the connection closes.
    _cipher.reset();
    _thread.reset();
}

// Everything without one of these two beginnings, ":memory:" included, is treated as a SQLite
// path. The answer also decides which key store is used and whether a folder is made, so create()
// and systemKeyStore() must both go through here.
bool AppDatabase::isCatalogueServer(const QString& path) {
    return path.startsWith(QLatin1String("postgresql://")) ||
           path.startsWith(QLatin1String("host="));
}

std::unique_ptr<SqlDatabase> AppDatabase::openCatalogueServer(const QString& address) {
    return std::make_unique<PostgresDatabase>(address);
}

// Gives the whole process one shared database. The path counts just for the call that starts the
// opening; calls made while it is opening, or after it succeeded, get the same database whatever
// path they pass.
QCoro::Task<AppDatabase*> AppDatabase::open(QString path) {
    // Made with new and not deleted, so it is not torn down among the static objects at exit while
    // someone may still hold the pointer.
    static auto* shared = new SharedResult<AppDatabase*>();
    using State = SharedResult<AppDatabase*>::State;
    // A failed open is tried again by the next caller (an invalidated databaseProvider).
    if (shared->state() == State::idle || shared->state() == State::error) {
        shared->start([path]() -> QCoro::Task<AppDatabase*> {
            auto opening = create(path, systemKeyStore(path));
            auto db = co_await opening;
            // Ownership ends here: the shared result holds a bare pointer, and callers must not
            // delete it.
            co_return db.release();
        });
    }
    auto waiting = shared->wait();
    co_return co_await waiting;
}

std::shared_ptr<KeyStore> AppDatabase::systemKeyStore(const QString& path) {
    // A server's catalogue is read with the key its desks share.
    if (isCatalogueServer(path)) {
        return std::make_shared<ServerKeyStore>(path);
    }
    // The key file lies beside the catalogue: /data/shop.db goes with /data/credentials.key. A
    // catalogue moved without that file may lose the key to its store logins, and two catalogues
    // in one folder name the same file.
    const QString keyFile =
        QFileInfo(path).absoluteDir().filePath(QStringLiteral("credentials.key"));
    return std::make_shared<SystemKeyStore>(QStringLiteral("Tessivane"), keyFile);
}

// Gives the caller a database of its own, opened and migrated, or throws. open() builds the shared
// one on it; passing another KeyStore leaves the system's untouched.
QCoro::Task<std::unique_ptr<AppDatabase>> AppDatabase::create(QString path,
                                                              std::shared_ptr<KeyStore> keys) {
    const bool server = isCatalogueServer(path);
    std::unique_ptr<AppDatabase> db(new AppDatabase(path, std::move(keys)));
    if (!server && path != QLatin1String(":memory:")) {
        // SQLite creates a missing file but not the folder it lies in. A failure to make the
        // folder is not checked here and shows when the file is opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
    }
    // The lambda gets a bare pointer while `db` stays in this coroutine, which waits for the
    // lambda before handing `db` on. If the opening throws, `db` is destroyed here and takes the
    // thread with it.
    AppDatabase* raw = db.get();
    // The connection is created on the thread that will use it, and the opening steps form one
    // queued task, so no other statement can slip in before the schema is current.
    auto call = raw->_thread->run([raw, server] {
        if (server) {
            qCDebug(lcDatabase) << "opening the catalogue server";
            raw->_db = openCatalogueServer(raw->_path);
        } else {
            qCDebug(lcDatabase) << "opening" << raw->_path;
            raw->_db = std::make_unique<SqliteDatabase>(raw->_path);
        }
        // A catalogue of a newer program is refused before anything (the journal mode
        // included) is written to it.
        refuseNewerSchema(*raw->_db, schemaVersion);
        if (!server) {
            // A larger page cache keeps the list's indexes in memory at 100 000 products.
            raw->_db->exec(
                QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA busy_timeout = 5000; "
                               "PRAGMA cache_size = -32768; PRAGMA synchronous = FULL;"));
        }
        // Comes after the settings so that the migration already runs under them, and after the
        // version check so that it starts from a schema this program knows.
        migrateToCurrentSchema(*raw->_db, schemaVersion);
    });
    co_await call;
    co_return db;
}

QCoro::Task<QList<StoreConnection>> AppDatabase::listStores() {
    // Asked for before the work is queued, so the key can be fetched while earlier statements
    // still run. The future is captured by value and waited for inside the lambda.
    const CipherFuture cipher = _cipher->request();
    auto call = _thread->run([this, cipher] {
        QList<StoreConnection> stores;
        auto stmt = _db->prepare(kSelectStores);
        while (stmt->step()) {
            const StoreConnection stored = StoreConnection::fromRow(*stmt);
            // The first get() may hold up the database thread until the key arrives; later rows
            // use the same answer. With no stores stored, the key is not waited for.
            stores.append(withCredentials(
                stored, cipher.get()->unprotectCredentials(stored.credentialsJson)));
        }
        return stores;
    });
    co_return co_await call;
}

QCoro::Task<std::optional<StoreConnection>> AppDatabase::getStore(QString id) {
    const CipherFuture cipher = _cipher->request();
    auto call = _thread->run([this, cipher, id]() -> std::optional<StoreConnection> {
        // An unknown id is answered before the cipher is touched, so it does not wait for the key.
        const auto stored = firstRow<StoreConnection>(*_db, kSelectStore, {id});
        if (!stored) {
            return std::nullopt;
        }
        return withCredentials(*stored,
                               cipher.get()->unprotectCredentials(stored->credentialsJson));
    });
    co_return co_await call;
}

QCoro::Task<void> AppDatabase::insertStore(StoreConnection connection) {
    const CipherFuture cipher = _cipher->request();
    auto call = _thread->run([this, cipher, connection] {
        // Protected on a copy, so the clear text stays out of the record that is bound to the
        // statement.
        const StoreConnection stored = withCredentials(
            connection, cipher.get()->protectCredentials(connection.credentialsJson));
        // A plain INSERT: a connection whose id is already stored makes it fail instead of being
        // overwritten.
        bindRecord(*_db->prepare(kInsertStore), StoreConnection::columns(), stored).run();
    });
    co_await call;
}

QCoro::Task<void> AppDatabase::deleteStore(QString id) {
    auto call = _thread->run([this, id] {
        _db->prepare(QStringLiteral("DELETE FROM store_connections WHERE id = ?"))
            ->bindAll({id})
            .run();
    });
    co_await call;
}

QCoro::Task<std::optional<LocalProduct>> AppDatabase::getProduct(QString id) {
    auto call = _thread->run([this, id] {
        return firstRow<LocalProduct>(*_db, QStringLiteral("SELECT * FROM products WHERE id = ?"),
                                      {id});
    });
    co_return co_await call;
}

QCoro::Task<std::optional<LocalProduct>>
AppDatabase::findProductBySku(QString sku, std::optional<QString> excludeId) {
    const QString trimmed = sku.trimmed();
    // A blank SKU matches nothing, so products without one are not taken for duplicates of each
    // other.
    if (trimmed.isEmpty()) {
        co_return std::nullopt;
    }
    auto call =
        _thread->run([this, trimmed, excludeId] { return findBySku(*_db, trimmed, excludeId); });
    co_return co_await call;
}

// Finds the lowest free number: with AB-1 and AB-2 taken, "AB" gives AB-3, and a gap left by a
// deleted product is used again. The result is not reserved, so another save may take it before
// the caller stores its product.
QCoro::Task<QString> AppDatabase::nextAvailableSku(QString base) {
    const QString trimmed = base.trimmed();
    if (trimmed.isEmpty()) {
        // A blank base comes back exactly as given, with no number added.
        co_return base;
    }
    auto call = _thread->run([this, trimmed] {
        // One query for each number tried. All run in one task on the database thread, so this
        // connection writes nothing in between.
        for (int n = 1; n <= 9999; ++n) {
            QString candidate = trimmed + QLatin1Char('-') + QString::number(n);
            if (!findBySku(*_db, candidate, std::nullopt)) {
                return candidate;
            }
        }
        // Past 9999 the current time in milliseconds stands in for the number. This candidate is
        // not looked up.
        return trimmed + QLatin1Char('-') + QString::number(QDateTime::currentMSecsSinceEpoch());
    });
    co_return co_await call;
}

QCoro::Task<QList<LocalProduct>> AppDatabase::listProducts(std::optional<QString> query,
                                                           ProductListOptions options) {
    auto call = _thread->run([this, query, options] {
        const ProductFilter filter(query, options.updatedAfterMs);
        QString sql = QStringLiteral("SELECT * FROM products") + filter.where + kNewestFirst;
        QVariantList bindings = filter.bindings;
        // Both parts are added as soon as one is set, because SQLite takes OFFSET just together
        // with LIMIT. An offset of 50 alone becomes LIMIT -1 OFFSET 50, where -1 means no limit.
        if (options.limit || options.offset) {
            sql += QStringLiteral(" LIMIT ? OFFSET ?");
            bindings << options.limit.value_or(-1) << options.offset.value_or(0);
        }
        QList<LocalProduct> products;
        auto stmt = _db->prepare(sql);
        stmt->bindAll(bindings);
        while (stmt->step()) {
            products.append(LocalProduct::fromRow(*stmt));
        }
        return products;
    });
    co_return co_await call;
}

// Uses the same conditions and order as listProducts but can also filter by the state of the
// listings. With the same query and no listing filter, the position of an id here is the offset of
// its product there.
QCoro::Task<QStringList> AppDatabase::listProductIds(std::optional<QString> query,
                                                     std::optional<qint64> updatedAfterMs,
                                                     ListingFilter listings) {
    auto call = _thread->run([this, query, updatedAfterMs, listings] {
        const ProductFilter filter(query, updatedAfterMs, listings);
        auto stmt =
            _db->prepare(QStringLiteral("SELECT id FROM products") + filter.where + kNewestFirst);
        stmt->bindAll(filter.bindings);
        QStringList ids;
        while (stmt->step()) {
            ids.append(stmt->textAt(0));
        }
        return ids;
    });
    co_return co_await call;
}

// Answers in the order of the ids given, not in the database's. Unknown ids are left out and
// repeated ones repeated: b, x, a, b gives b, a, b when x does not exist.
QCoro::Task<QList<LocalProduct>> AppDatabase::productsByIds(QStringList ids) {
    auto call = _thread->run([this, ids] {
        QHash<QString, LocalProduct> found;
        // SQLite limits the bound values of one statement; the ids go in chunks.
        constexpr qsizetype kChunk = 500;
        for (qsizetype start = 0; start < ids.size(); start += kChunk) {
            const QStringList chunk = ids.mid(start, kChunk);
            QStringList marks(chunk.size(), QStringLiteral("?"));
            auto stmt = _db->prepare(QStringLiteral("SELECT * FROM products WHERE id IN (") +
                                         marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                                     false);
            stmt->bindAll(QVariantList(chunk.begin(), chunk.end()));
            while (stmt->step()) {
                const LocalProduct product = LocalProduct::fromRow(*stmt);
                found.insert(product.id, product);
            }
        }
        // An IN list promises no order, so the rows were collected by id first and are put in the
        // caller's order here.
        QList<LocalProduct> products;
        for (const QString& id : ids) {
            if (const auto it = found.constFind(id); it != found.constEnd()) {
                products.append(*it);
            }
        }
        return products;
    });
    co_return co_await call;
}

QCoro::Task<qint64> AppDatabase::countProducts(std::optional<QString> query,
                                               std::optional<qint64> updatedAfterMs) {
    auto call = _thread->run([this, query, updatedAfterMs] {
        const ProductFilter filter(query, updatedAfterMs);
        // The kept count covers the whole table, so it serves just the unfiltered question. When
        // the database keeps none, the rows are counted like any other.
        if (filter.where.isEmpty()) {
            if (const std::optional<qint64> kept = _db->productCount()) {
                return *kept;
            }
        }
        auto stmt =
            _db->prepare(QStringLiteral("SELECT COUNT(*) AS c FROM products") + filter.where);
        stmt->bindAll(filter.bindings);
        // The alias c in the statement is what this reads; renaming one means renaming both.
        return stmt->step() ? stmt->value("c").toLongLong() : qint64{0};
    });
    co_return co_await call;
}

QCoro::Task<void> AppDatabase::upsertProduct(LocalProduct p) {
    // The new version is dropped, so a caller that wants to save the same product again needs
    // saveProduct or a fresh read. An EditConflict thrown inside the transaction reaches the
    // awaiting caller.
    auto call = _thread->run([this, p] { _db->transaction([&] { writeProduct(*_db, p); }); });
    co_await call;
}

// Product, media, adopted listing and jobs share one transaction: an EditConflict on the product
// also stops the rest. Returns the stored version, which the caller must carry into its next save.
QCoro::Task<qint64> AppDatabase::saveProduct(LocalProduct product, QList<LocalMedia> media,
                                             MediaRows rows, std::optional<Listing> adopted,
                                             QList<PublishJob> jobs) {
    auto call = _thread->run([this, product, media, rows, adopted, jobs] {
        qint64 version = 0;
        _db->transaction([&] {
            version = writeProduct(*_db, product);
            // Otherwise the media given are added or overwritten by id and the product's remaining
            // pictures stay.
            if (rows == MediaRows::replaceAll) {
                deleteMediaOf(*_db, product.id);
            }
            for (const LocalMedia& m : media) {
                insertMediaRow(*_db, m);
            }
            // An adopted listing fills a gap: when this product already has a listing in that
            // store, the stored one wins and the adopted one is ignored.
            if (adopted) {
                auto known = _db->prepare(QStringLiteral(
                    "SELECT 1 FROM listings WHERE product_id = ? AND store_connection_id = ?"));
                known->bindAll({adopted->productId, adopted->storeConnectionId});
                if (!known->step()) {
                    writeListing(*_db, *adopted, true);
                }
            }
            for (const PublishJob& job : jobs) {
                enqueueJob(*_db, job);
            }
        });
        return version;
    });
    co_return co_await call;
}

QCoro::Task<void> AppDatabase::recordPublish(PublishRecord record) {
    // The moment of the call, not of the write, which may wait behind other statements on the
    // database thread.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    auto call = _thread->run([this, record, now] {
        const LocalProduct& p = record.product;
        _db->transaction(SqlDatabase::Durability::relaxed, [&] {
            // Neither branch raises products.version, so a publish finishing while someone edits
            // the product does not make their save an EditConflict. Both move updated_at, which
            // lifts the product in the lists.
            if (record.ownColumns) {
                _db->prepare(
                       QStringLiteral("UPDATE products SET store_connection_id = ?, status = ?, "
                                      "remote_id = ?, last_error = ?, updated_at = ? "
                                      "WHERE id = ?"))
                    ->bindAll({p.storeConnectionId ? QVariant(*p.storeConnectionId) : QVariant(),
                               nameOf(p.status), p.remoteId, p.lastError, p.updatedAt, p.id})
                    .run();
            } else {
                _db->prepare(QStringLiteral("UPDATE products SET updated_at = ? WHERE id = ?"))
                    ->bindAll({p.updatedAt, p.id})
                    .run();
            }
            // Updates in place by id: a picture removed while the publish ran matches no row and
            // is not brought back.
            for (const LocalMedia& m : record.sentMedia) {
                _db->prepare(QStringLiteral("UPDATE media SET remote_url = ? WHERE id = ?"))
                    ->bindAll({m.remoteUrl, m.id})
                    .run();
            }
            // True, because a publish knows the full set of remote addresses and replaces the
            // earlier one.
            writeListing(*_db, record.listing, true);
            insertPublishLog(*_db, p.id, record.success, record.message, now,
                             record.listing.storeConnectionId);
        });
    });
    co_await call;
}

// Records a change to a listing that concerns no pictures: the stored remote addresses stay, and
// the product row with its updated_at is left alone, so the product keeps its place in the lists.
QCoro::Task<void> AppDatabase::recordListing(Listing listing, bool success, QString message) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    auto call = _thread->run([this, listing, success, message, now] {
        _db->transaction(SqlDatabase::Durability::relaxed, [&] {
            writeListing(*_db, listing, false);
            insertPublishLog(*_db, listing.productId, success, message, now,
                             listing.storeConnectionId);
        });
    });
    co_await call;
}

QCoro::Task<void> AppDatabase::enqueueJobs(QList<PublishJob> jobs) {
    auto call = _thread->run([this, jobs] {
        // One transaction for the whole list, so a failure does not leave half of the jobs queued.
        _db->transaction([&] {
            for (const PublishJob& job : jobs) {
                enqueueJob(*_db, job);
            }
        });
    });
    co_await call;
}

QCoro::Task<std::optional<PublishJob>> AppDatabase::claimNextJob(QString storeId, qint64 now) {
    auto call = _thread->run([this, storeId, now]() -> std::optional<PublishJob> {
        std::optional<PublishJob> claimed;
        _db->transaction(SqlDatabase::Durability::relaxed, [&] {
            // Clears the result at the start of the body, so nothing from an earlier run is left
            // should the transaction run it again.
            claimed.reset();
            // The store's oldest waiting job goes first, or none does: the order they were made
            // holds, also while the oldest waits for another attempt. One another desk is
            // claiming is passed over.
            auto next = _db->prepare(
                QStringLiteral("SELECT * FROM publish_jobs WHERE store_connection_id = ? AND "
                               "state = 'queued' ORDER BY id LIMIT 1") +
                _db->lockingSkipped());
            next->bindAll({storeId});
            // Take job 5, due in a minute, and job 6, due now, both for this store: nothing is
            // claimed until job 5 is due.
            if (!next->step() || next->value("next_attempt_at").toLongLong() > now) {
                return;
            }
            claimed = PublishJob::fromRow(*next);
            // Marked in the same transaction as the select, so the row cannot be picked a second
            // time between the two.
            _db
                ->prepare(QStringLiteral(
                    "UPDATE publish_jobs SET state = 'sending', updated_at = ? WHERE id = ?"))
                ->bindAll({now, claimed->id})
                .run();
            // The record was read while still queued, so its state is set by hand to match the
            // row. It keeps the revision it was read with, which settleJob compares later.
            claimed->state = JobState::sending;
        });
        return claimed;
    });
    co_return co_await call;
}

// Tells when each store next has work: the oldest queued job of each store with its due time,
// which may already have passed. It chooses by lowest id as claimNextJob does; if the two
// differed, a store could be reported as due and yield no job. Stores without a queued job are
// missing.
QCoro::Task<QList<std::pair<QString, qint64>>> AppDatabase::waitingStores() {
    auto call = _thread->run([this] {
        QList<std::pair<QString, qint64>> stores;
        auto rows = _db->prepare(QStringLiteral(
            "SELECT j.store_connection_id, j.next_attempt_at FROM publish_jobs j WHERE j.id IN "
            "(SELECT MIN(id) FROM publish_jobs WHERE state = 'queued' "
            "GROUP BY store_connection_id) ORDER BY j.id"));
        while (rows->step()) {
            stores.append({rows->textAt(0), rows->valueAt(1).toLongLong()});
        }
        return stores;
    });
    co_return co_await call;
}

QCoro::Task<void> AppDatabase::settleJob(PublishJob job, JobOutcome outcome, qint64 now) {
    auto call = _thread->run([this, job, outcome, now] {
        _db->transaction(SqlDatabase::Durability::relaxed, [&] {
            // Asked for again while it was on its way: what was sent is already old.
            auto current = _db->prepare(QStringLiteral("SELECT revision FROM publish_jobs "
                                                       "WHERE id = ?"));
            current->bindAll({job.id});
            // The job's row is gone, for example because deleteProduct removed it during the
            // sending. There is nothing left to settle, and no row is made.
            if (!current->step()) {
                return;
            }
            // Claimed at revision 2 and now at 3, the job has been asked for again. It goes back
            // to the queue at once with zero attempts and no error, even if this sending
            // succeeded.
            const bool again = current->valueAt(0).toLongLong() != job.revision;
            // Finished jobs leave no row behind; what remains of them is the listing and the
            // publish log.
            if (outcome.kind == JobOutcome::Kind::done && !again) {
                _db->prepare(QStringLiteral("DELETE FROM publish_jobs WHERE id = ?"))
                    ->bindAll({job.id})
                    .run();
                return;
            }
            // Three endings are left: asked for again, queued afresh; retry, queued with the
            // outcome's attempts and due time; anything else, failed with its error and out of
            // claimNextJob's reach until retryJobs.
            const bool waits = again || outcome.kind == JobOutcome::Kind::retry;
            _db->prepare(QStringLiteral("UPDATE publish_jobs SET state = ?, attempts = ?, "
                                        "next_attempt_at = ?, last_error = ?, updated_at = ? "
                                        "WHERE id = ?"))
                ->bindAll({waits ? QStringLiteral("queued") : QStringLiteral("failed"),
                           again ? 0 : outcome.attempts, again ? now : outcome.nextAttemptAt,
                           again ? QString() : outcome.error, now, job.id})
                .run();
        });
    });
    co_await call;
}

// Puts jobs back that were left in "sending", for instance by a program that ended midway;
// claimNextJob takes queued ones alone and would pass them by for good. It cannot tell those from
// jobs truly on their way, so call it while no one is sending. The attempts so far are kept.
QCoro::Task<qint64> AppDatabase::reclaimSendingJobs(qint64 now) {
    auto call = _thread->run([this, now] {
        auto update = _db->prepare(
            QStringLiteral("UPDATE publish_jobs SET state = 'queued', next_attempt_at = ?, "
                           "updated_at = ? WHERE state = 'sending'"));
        update->bindAll({now, now});
        update->run();
        return _db->changes();
    });
    co_return co_await call;
}

QCoro::Task<QList<PublishJob>> AppDatabase::listJobs(std::optional<QString> productId,
                                                     std::optional<QString> storeId,
                                                     std::optional<JobState> state) {
    auto call = _thread->run([this, productId, storeId, state] {
        QStringList conditions;
        QVariantList bindings;
        // The column names are fixed texts from this list; the caller's values are bound. The
        // state is wrapped as an optional text so that all three pairs have the same type, which
        // the braced list needs.
        for (const auto& [column, value] :
             {std::pair{"product_id", productId}, std::pair{"store_connection_id", storeId},
              std::pair{"state", state ? std::optional(nameOf(*state)) : std::nullopt}}) {
            if (value) {
                conditions << QLatin1String(column) + QStringLiteral(" = ?");
                bindings << *value;
            }
        }
        const QString where = conditions.isEmpty() ? QString()
                                                   : QStringLiteral(" WHERE ") +
                                                         conditions.join(QStringLiteral(" AND "));
        // Newest job first, the reverse of the order in which they are sent.
        auto rows = _db->prepare(QStringLiteral("SELECT * FROM publish_jobs") + where +
                                 QStringLiteral(" ORDER BY id DESC"));
        rows->bindAll(bindings);
        return readJobs(*rows);
    });
    co_return co_await call;
}

QCoro::Task<QList<PublishJob>> AppDatabase::retryJobs(QList<qint64> ids, qint64 now) {
    auto call = _thread->run([this, ids, now] {
        if (ids.isEmpty()) {
            return QList<PublishJob>();
        }
        // Three times now for next_attempt_at, created_at and updated_at, in the order of the SET
        // clause; the ids follow for the IN list.
        QVariantList bindings{now, now, now};
        for (const qint64 id : ids) {
            bindings << id;
        }
        // Jobs being sent are skipped, so the answer holds just the jobs really changed and may be
        // shorter than `ids`. The id stays the same, and with it the job's place in its store's
        // queue. The text grows with the number of ids, and texts of that kind are prepared with
        // false here.
        auto update = _db->prepare(
            QStringLiteral("UPDATE publish_jobs SET state = 'queued', attempts = 0, "
                           "last_error = '', next_attempt_at = ?, created_at = ?, updated_at = ? "
                           "WHERE state != 'sending' AND id IN (") +
                placeholders(ids.size()) + QStringLiteral(") RETURNING *"),
            false);
        update->bindAll(bindings);
        return readJobs(*update);
    });
    co_return co_await call;
}

// Gives back the rows it deleted, as they were. A job already being sent is left out, since its
// sender still has to settle it.
QCoro::Task<QList<PublishJob>> AppDatabase::cancelJobs(QList<qint64> ids) {
    auto call = _thread->run([this, ids] {
        if (ids.isEmpty()) {
            return QList<PublishJob>();
        }
        auto remove = _db->prepare(QStringLiteral("DELETE FROM publish_jobs WHERE state != "
                                                  "'sending' AND id IN (") +
                                       placeholders(ids.size()) + QStringLiteral(") RETURNING *"),
                                   false);
        remove->bindAll(QVariantList(ids.begin(), ids.end()));
        return readJobs(*remove);
    });
    co_return co_await call;
}

// Either condition may be missing; with neither, every listing is returned.
QCoro::Task<QList<Listing>> AppDatabase::listListings(std::optional<QString> productId,
                                                      std::optional<QString> storeId) {
    auto call = _thread->run([this, productId, storeId] {
        QStringList conditions;
        QVariantList bindings;
        if (productId) {
            conditions << QStringLiteral("product_id = ?");
            bindings << *productId;
        }
        if (storeId) {
            conditions << QStringLiteral("store_connection_id = ?");
            bindings << *storeId;
        }
        const QString where = conditions.isEmpty() ? QString()
                                                   : QStringLiteral(" WHERE ") +
                                                         conditions.join(QStringLiteral(" AND "));
        auto rows =
            _db->prepare(QStringLiteral("SELECT * FROM listings") + where + kListingsNewestFirst);
        rows->bindAll(bindings);
        return readListings(*_db, *rows);
    });
    co_return co_await call;
}

// Products without a listing have no entry in the map, so look them up with a default. All rows of
// one product arrive in the same part when the ids are distinct, which keeps each group newest
// first.
QCoro::Task<QMap<QString, QList<Listing>>>
AppDatabase::listingsForProducts(QStringList productIds) {
    auto call = _thread->run([this, productIds] {
        QMap<QString, QList<Listing>> grouped;
        inChunks(productIds, [&](const QString& inList, const QVariantList& values) {
            auto rows =
                _db->prepare(QStringLiteral("SELECT * FROM listings WHERE product_id IN (") +
                             inList + QLatin1Char(')') + kListingsNewestFirst);
            rows->bindAll(values);
            for (Listing& listing : readListings(*_db, *rows)) {
                // The key is taken before append moves the listing away, so productId can still be
                // read here.
                grouped[listing.productId].append(std::move(listing));
            }
        });
        return grouped;
    });
    co_return co_await call;
}

QCoro::Task<QMap<QString, QList<PublishJob>>> AppDatabase::jobsForProducts(QStringList productIds) {
    auto call = _thread->run([this, productIds] {
        QMap<QString, QList<PublishJob>> grouped;
        inChunks(productIds, [&](const QString& inList, const QVariantList& values) {
            // Oldest job first within each product, the order of sending and the reverse of
            // listJobs.
            auto rows =
                _db->prepare(QStringLiteral("SELECT * FROM publish_jobs WHERE product_id IN (") +
                             inList + QStringLiteral(") ORDER BY id"));
            rows->bindAll(values);
            for (PublishJob& job : readJobs(*rows)) {
                grouped[job.productId].append(std::move(job));
            }
        });
        return grouped;
    });
    co_return co_await call;
}

QCoro::Task<void> AppDatabase::deleteProduct(QString id) {
    auto call = _thread->run([this, id] {
        _db->transaction([&] {
            // The rows that name the product go first: a server keeps the media's reference.
            deleteMediaOf(*_db, id);
            // publish_log is not in the list, so this code keeps the history of a deleted product.
            // Jobs go whatever their state, including those being sent. A table name cannot be
            // bound as a value, hence the fixed texts joined into the statement.
            for (const char* table : {"listings", "listing_media", "publish_jobs"}) {
                _db->prepare(QStringLiteral("DELETE FROM ") + QLatin1String(table) +
                             QStringLiteral(" WHERE product_id = ?"))
                    ->bindAll({id})
                    .run();
            }
            _db->prepare(QStringLiteral("DELETE FROM products WHERE id = ?"))->bindAll({id}).run();
        });
    });
    co_await call;
}

QCoro::Task<QList<LocalMedia>> AppDatabase::listMedia(QString productId) {
    auto call = _thread->run([this, productId] {
        QList<LocalMedia> media;
        auto stmt = _db->prepare(
            QStringLiteral("SELECT * FROM media WHERE product_id = ? ORDER BY sort_order ASC"));
        stmt->bindAll({productId});
        while (stmt->step()) {
            media.append(LocalMedia::fromRow(*stmt));
        }
        return media;
    });
    co_return co_await call;
}

QCoro::Task<void> AppDatabase::insertMedia(LocalMedia media) {
    // A media id that is already stored is overwritten. The product's version and updated_at do
    // not change.
    auto call = _thread->run([this, media] { insertMediaRow(*_db, media); });
    co_await call;
}

QCoro::Task<void> AppDatabase::replaceMediaForProduct(QString productId, QList<LocalMedia> media) {
    auto call = _thread->run([this, productId, media] {
        // Deleting and inserting form one transaction, so another connection does not see the
        // product without pictures in between. An empty list removes them all.
        _db->transaction([&] {
            deleteMediaOf(*_db, productId);
            for (const LocalMedia& m : media) {
                insertMediaRow(*_db, m);
            }
        });
    });
    co_await call;
}

QCoro::Task<QMap<QString, QList<LocalMedia>>>
AppDatabase::listMediaForProducts(QStringList productIds) {
    if (productIds.isEmpty()) {
        co_return QMap<QString, QList<LocalMedia>>{};
    }
    auto call = _thread->run([this, productIds] {
        QMap<QString, QList<LocalMedia>> grouped;
        // Not padded like inChunks: each part has as many placeholders as ids, up to 32000, which
        // stays under SQLite's limit of 32766.
        for (qsizetype start = 0; start < productIds.size(); start += kMaxIdsPerQuery) {
            const QStringList chunk = productIds.mid(start, kMaxIdsPerQuery);
            QStringList marks;
            QVariantList bindings;
            for (const QString& id : chunk) {
                marks << QStringLiteral("?");
                bindings << id;
            }
            auto stmt =
                _db->prepare(QStringLiteral("SELECT * FROM media WHERE product_id IN (") +
                                 marks.join(QLatin1Char(',')) +
                                 QStringLiteral(") ORDER BY product_id ASC, sort_order ASC"),
                             false);
            stmt->bindAll(bindings);
            // The statement orders by product and then sort_order, so appending gives each product
            // its pictures in display order. Products without media have no entry.
            while (stmt->step()) {
                LocalMedia m = LocalMedia::fromRow(*stmt);
                grouped[m.productId].append(std::move(m));
            }
        }
        return grouped;
    });
    co_return co_await call;
}

QCoro::Task<std::optional<QString>> AppDatabase::firstThumbPath(QString productId) {
    auto call = _thread->run([this, productId] { return firstThumb(*_db, productId); });
    co_return co_await call;
}

QCoro::Task<QMap<QString, std::optional<QString>>>
AppDatabase::thumbPathsFor(QStringList productIds) {
    auto call = _thread->run([this, productIds] {
        QMap<QString, std::optional<QString>> paths;
        // Every id asked for gets an entry, so a caller can tell "looked up, no picture" from "not
        // asked for".
        for (const QString& id : productIds) {
            paths.insert(id, std::nullopt);
        }
        // One statement for a page, not one per product: on a server each is a round trip.
        // The first image of each product in its media order, as firstThumb reads it.
        QSet<QString> found;
        inChunks(productIds, [&](const QString& inList, const QVariantList& values) {
            auto rows = _db->prepare(
                QStringLiteral("SELECT product_id, local_path FROM media WHERE product_id IN (") +
                inList +
                QStringLiteral(") AND type IN ('photo', 'tryon') "
                               "ORDER BY product_id, sort_order, rowid"));
            rows->bindAll(values);
            while (rows->step()) {
                const QString id = rows->textAt(0);
                // The rows come sorted, so the first one of a product is its thumbnail and the
                // rest are passed over. `paths` already holds every id from above and cannot
                // answer this, hence the separate set.
                if (!found.contains(id)) {
                    found.insert(id);
                    const QVariant path = rows->valueAt(1);
                    paths.insert(id, path.isNull() ? std::nullopt
                                                   : std::optional<QString>(
                                                         resolvedMediaPath(path.toString())));
                }
            }
        });
        return paths;
    });
    co_return co_await call;
}

QCoro::Task<void> AppDatabase::logPublish(QString productId, bool success, QString message) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    auto call = _thread->run([this, productId, success, message, now] {
        // No store is given, so the row belongs to the product alone.
        insertPublishLog(*_db, productId, success, message, now);
    });
    co_await call;
}

// The address is compared as given, with no trimming or change of case here, so callers must pass
// it in the form it was stored in.
QCoro::Task<std::optional<LocalUserRow>> AppDatabase::getLocalUserByEmail(QString email) {
    auto call = _thread->run([this, email] {
        return firstRow<LocalUserRow>(
            *_db, QStringLiteral("SELECT * FROM local_users WHERE email = ? LIMIT 1"), {email});
    });
    co_return co_await call;
}

QCoro::Task<std::optional<LocalUserRow>> AppDatabase::getLocalUserById(QString id) {
    auto call = _thread->run([this, id] {
        return firstRow<LocalUserRow>(
            *_db, QStringLiteral("SELECT * FROM local_users WHERE id = ? LIMIT 1"), {id});
    });
    co_return co_await call;
}

QCoro::Task<void> AppDatabase::insertLocalUser(LocalUserRow row) {
    auto call = _thread->run([this, row] {
        // A plain INSERT, so a user whose id is already stored is refused and not replaced.
        bindRecord(*_db->prepare(kInsertLocalUser), LocalUserRow::columns(), row).run();
    });
    co_await call;
}

// Stores the text it is given and does no hashing itself. An unknown id changes nothing, and the
// caller is not told.
QCoro::Task<void> AppDatabase::updateLocalUserPasswordHash(QString id, QString passwordHash,
                                                           qint64 updatedAt) {
    auto call = _thread->run([this, id, passwordHash, updatedAt] {
        _db->prepare(QStringLiteral(
                         "UPDATE local_users SET password_hash = ?, updated_at = ? WHERE id = ?"))
            ->bindAll({passwordHash, updatedAt, id})
            .run();
    });
    co_await call;
}

// All orders of the batch are recorded in one transaction under one time stamp: if the third
// fails, the error goes to the caller, who gets no effects for the first two either.
QCoro::Task<QList<OrderEffect>> AppDatabase::recordOrders(QString storeId,
                                                          QList<StoreOrder> orders) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    auto call = _thread->run([this, storeId, orders, now] {
        QList<OrderEffect> effects;
        _db->transaction([&] {
            // Effects gathered by an earlier run of the body would otherwise be reported twice.
            effects.clear();
            for (const StoreOrder& order : orders) {
                effects.append(recordOrderIn(*_db, storeId, order, now));
            }
        });
        return effects;
    });
    co_return co_await call;
}

QCoro::Task<std::optional<OrderEffect::Sold>> AppDatabase::recordDeskSale(QString productId) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    auto call = _thread->run([this, productId, now] {
        std::optional<OrderEffect::Sold> sold;
        // The outcome is written to a variable outside the transaction and returned after it has
        // ended, so a sale is not reported before it is stored.
        _db->transaction([&] { sold = recordDeskSaleIn(*_db, productId, now); });
        return sold;
    });
    co_return co_await call;
}

QCoro::Task<std::optional<Relisted>> AppDatabase::relist(QString productId) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    auto call = _thread->run([this, productId, now] {
        std::optional<Relisted> relisted;
        _db->transaction([&] { relisted = relistIn(*_db, productId, now); });
        return relisted;
    });
    co_return co_await call;
}

QCoro::Task<QList<PickItem>> AppDatabase::pickList() {
    auto call = _thread->run([this] { return pickListIn(*_db); });
    co_return co_await call;
}

QCoro::Task<QList<PickItem>> AppDatabase::takenBack() {
    auto call = _thread->run([this] { return takenBackIn(*_db); });
    co_return co_await call;
}

QCoro::Task<PickOutcome> AppDatabase::pick(QString scan) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Read here: a regular expression's per-thread state is not for the database thread, whose
    // end under MinGW could not clean it up.
    const std::optional<QString> shelf = LocationBarcode::scannedCode(scan);
    auto call = _thread->run([this, scan, shelf, now] {
        PickOutcome outcome;
        _db->transaction([&] { outcome = pickIn(*_db, scan, shelf, now); });
        return outcome;
    });
    co_return co_await call;
}

QCoro::Task<QList<SaleQuestion>> AppDatabase::saleQuestions() {
    auto call = _thread->run([this] { return saleQuestionsIn(*_db); });
    co_return co_await call;
}

QCoro::Task<std::optional<OrderEffect::Sold>> AppDatabase::answerSaleQuestion(qint64 questionId,
                                                                              QString productId) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    auto call = _thread->run([this, questionId, productId, now] {
        std::optional<OrderEffect::Sold> sold;
        // As with recordDeskSale, the sale is handed out once the transaction is through.
        _db->transaction([&] { sold = answerSaleQuestionIn(*_db, questionId, productId, now); });
        return sold;
    });
    co_return co_await call;
}

QCoro::Task<QList<LocalProduct>> AppDatabase::productsToCheck(QString storeId, qint64 limit) {
    auto call =
        _thread->run([this, storeId, limit] { return productsToCheckIn(*_db, storeId, limit); });
    co_return co_await call;
}

QCoro::Task<void> AppDatabase::markChecked(QString storeId, QString productId) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    auto call = _thread->run([this, storeId, productId, now] {
        _db->transaction(SqlDatabase::Durability::relaxed,
                         [&] { markCheckedIn(*_db, storeId, productId, now); });
    });
    co_await call;
}

QCoro::Task<std::optional<qint64>> AppDatabase::salesCursor(QString storeId) {
    auto call = _thread->run([this, storeId] { return salesCursorIn(*_db, storeId); });
    co_return co_await call;
}

QCoro::Task<void> AppDatabase::advanceSalesCursor(QString storeId, qint64 cursor,
                                                  qint64 forgetBefore) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    auto call = _thread->run([this, storeId, cursor, forgetBefore, now] {
        _db->transaction([&] { advanceSalesCursorIn(*_db, storeId, cursor, forgetBefore, now); });
    });
    co_await call;
}

QCoro::Task<bool> AppDatabase::takeRole(QString role) {
    auto call = _thread->run([this, role] { return _db->takeRole(role); });
    co_return co_await call;
}

QCoro::Task<bool> AppDatabase::holdsRole(QString role) {
    auto call = _thread->run([this, role] { return _db->holdsRole(role); });
    co_return co_await call;
}

QCoro::Task<void> AppDatabase::tellChanged(QStringList productIds) {
    auto call = _thread->run([this, productIds] { _db->tellChanged(productIds); });
    co_await call;
}

QCoro::Task<QStringList> AppDatabase::changedElsewhere() {
    auto call = _thread->run([this] { return _db->changedElsewhere(); });
    co_return co_await call;
}

QCoro::Task<QList<std::pair<QString, qint64>>> AppDatabase::copyFromFile(QString filePath) {
    // The file's store logins are read with its key and protected again with this catalogue's;
    // both keys are waited for on the database thread, as every statement that needs one does.
    CipherSupply fileKeys(systemKeyStore(filePath));
    // Both keys are asked for before either is waited for, so the waits overlap. fileKeys lives in
    // this coroutine until the copy is done; destroying it earlier would make the waiting
    // statement fail.
    const CipherFuture theirs = fileKeys.request();
    const CipherFuture mine = _cipher->request();
    auto call = _thread->run([this, filePath, theirs, mine] {
        // A second connection, opened for this copy on the database thread and closed when the
        // lambda ends. The copy holds that thread throughout, so other calls wait behind it.
        SqliteDatabase source(filePath);
        return copyCatalogueIn(source, *_db, [&](const QString& stored) {
            // Called with a login as the file stores it: opened with the file's key first, then
            // protected with this catalogue's. In the other order neither key would fit.
            return mine.get()->protectCredentials(theirs.get()->unprotectCredentials(stored));
        });
    });
    co_return co_await call;
}

QCoro::Task<int> AppDatabase::storedSchemaVersion() {
    auto call = _thread->run([this] { return _db->userVersion(); });
    co_return co_await call;
}

QCoro::Task<QList<std::pair<QString, qint64>>> AppDatabase::tableRowCounts() {
    auto call = _thread->run([this] {
        QList<std::pair<QString, qint64>> counts;
        for (const QString& table : catalogueTables()) {
            // The names come from the program's own table list and are joined into the text
            // because a table name cannot be bound as a value.
            auto stmt = _db->prepare(QStringLiteral("SELECT COUNT(*) FROM ") + table);
            counts.append({table, stmt->step() ? stmt->valueAt(0).toLongLong() : 0});
        }
        return counts;
    });
    co_return co_await call;
}

} // namespace tessivane
