#pragma once

#include "core/SharedResult.h"
#include "data/Listing.h"
#include "data/LocalMedia.h"
#include "data/LocalProduct.h"
#include "data/LocalUserRow.h"
#include "data/PublishJob.h"
#include "data/SaleQuestionRows.h"
#include "data/SaleRows.h"
#include "data/StoreConnection.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tessivane {

class CipherSupply;
class DatabaseThread;
class KeyStore;
class SqlDatabase;

// The products the list shows by where they stand on the stores.
enum class ListingFilter {
    any,
    // A job waits or is on its way.
    waiting,
    // A job gave up, or a listing's last send failed.
    failed,
};

// What a job's send came to, for AppDatabase::settleJob.
struct JobOutcome {
    enum class Kind {
        // Done: the job goes (unless it was asked for again meanwhile: then it waits again).
        done,
        // Waits for another attempt at `nextAttemptAt`.
        retry,
        // Given up: it waits for the operator.
        failed,
    };
    Kind kind = Kind::done;
    qint64 attempts = 0;
    qint64 nextAttemptAt = 0;
    QString error = {};
};

// Named options of AppDatabase::listProducts; absent means no limit, no offset, no date bound.
struct ProductListOptions {
    std::optional<qint64> limit = std::nullopt;
    std::optional<qint64> offset = std::nullopt;
    std::optional<qint64> updatedAfterMs = std::nullopt;
};

// How a product's save writes its media rows.
enum class MediaRows {
    // The product's rows become exactly the given media.
    replaceAll,
    // The given media are written over rows of the same id; other rows stay.
    upsertGiven,
};

// What a store's answer changes in the catalogue: the listing on that store (its media
// addresses replace the stored ones), the product's own store, status, remote id, last error
// and change time (kept for readers of the product row; the other columns stay as stored), the
// remote addresses of the media that were sent (the media rows keep the newest), and one row
// of the publish history naming the store.
struct PublishRecord {
    LocalProduct product;
    Listing listing;
    QList<LocalMedia> sentMedia;
    bool success = false;
    QString message;
    // Whether the product's own columns (store, status, remote id, error) are this publish's;
    // when not (a queued job of a store other than the product's own), only its change time is,
    // so a job that read the product before another store's job ended does not write it back.
    bool ownColumns = true;
};

// The one gateway to the SQLite catalogue. Every operation queues its statements on the
// database's own thread when it is called, so they run one at a time in the order issued, and
// completes on the caller's event loop.
class AppDatabase {
public:
    static constexpr int schemaVersion = 8;

    // The process-wide instance: the first call opens (creating or upgrading) the file and
    // protects credentials with the system key store; later calls return that instance
    // whatever their path.
    static QCoro::Task<AppDatabase*> open(QString path);
    // A separate instance on its own connection and key store (tests, command line).
    static QCoro::Task<std::unique_ptr<AppDatabase>> create(QString path,
                                                            std::shared_ptr<KeyStore> keys);
    // Whether `path` is a PostgreSQL server's connection string ("postgresql://…" or
    // "host=… dbname=…") rather than a file: `create` then opens the catalogue there.
    static bool isCatalogueServer(const QString& path);
    // The key store the window uses for the catalogue at `path`: for a file the system's, or
    // "credentials.key" beside the file when there is none; for a server the key its desks
    // share (ServerKeyStore).
    static std::shared_ptr<KeyStore> systemKeyStore(const QString& path);

    ~AppDatabase();
    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

    const QString& path() const { return _path; }
    // Whether the catalogue is a PostgreSQL server's (see isCatalogueServer).
    bool onServer() const { return isCatalogueServer(_path); }
    // Takes a role only one program may have on a server's catalogue ("publish-queue",
    // "sales-sync") for as long as this instance is open; false while another desk has it. A
    // file's catalogue is one desk's: true (its programs share a role through lock files).
    QCoro::Task<bool> takeRole(QString role);
    // Whether this instance still has the role (SqlDatabase::holdsRole).
    QCoro::Task<bool> holdsRole(QString role);
    // Tells the other desks on a server that these products changed, and what they told since
    // the last call (SqlDatabase::tellChanged, changedElsewhere); a file's catalogue is one
    // desk's: nothing and none.
    QCoro::Task<void> tellChanged(QStringList productIds);
    QCoro::Task<QStringList> changedElsewhere();

    QCoro::Task<QList<StoreConnection>> listStores();
    QCoro::Task<std::optional<StoreConnection>> getStore(QString id);
    QCoro::Task<void> insertStore(StoreConnection connection);
    QCoro::Task<void> deleteStore(QString id);

    QCoro::Task<std::optional<LocalProduct>> getProduct(QString id);
    QCoro::Task<std::optional<LocalProduct>>
    findProductBySku(QString sku, std::optional<QString> excludeId = {});
    QCoro::Task<QString> nextAvailableSku(QString base);

    QCoro::Task<QList<LocalProduct>> listProducts(std::optional<QString> query,
                                                  ProductListOptions options = {});
    // The ids of the products listProducts gives for the same filter, in its order; `listings`
    // narrows them by where they stand on the stores.
    QCoro::Task<QStringList> listProductIds(std::optional<QString> query,
                                            std::optional<qint64> updatedAfterMs,
                                            ListingFilter listings = ListingFilter::any);
    // The products with these ids, in the order given; unknown ids are left out.
    QCoro::Task<QList<LocalProduct>> productsByIds(QStringList ids);
    QCoro::Task<qint64> countProducts(std::optional<QString> query,
                                      std::optional<qint64> updatedAfterMs);
    // Writes the product over the version it was read at (LocalProduct::version): EditConflict
    // when the catalogue holds another.
    QCoro::Task<void> upsertProduct(LocalProduct product);
    // The product and its media in one transaction, with `adopted` (a listing a store has of
    // it) unless the catalogue has a listing of the product on that store, and `jobs` queued
    // (enqueueJobs) in the same transaction. Gives the product's new version; EditConflict, and
    // nothing written, when it was read at a version the catalogue has moved past.
    QCoro::Task<qint64> saveProduct(LocalProduct product, QList<LocalMedia> media, MediaRows rows,
                                    std::optional<Listing> adopted = std::nullopt,
                                    QList<PublishJob> jobs = {});
    // A publish's outcome in one transaction. What a store answered, where a job stands: these
    // and the job's claim and settling are relaxed commits (SqlDatabase::Durability), since a
    // send found undone after the machine went down is sent again and its SKU look-up finds the
    // listing; saves are synced.
    QCoro::Task<void> recordPublish(PublishRecord record);
    // A listing's new state without a send of the product (ended, sold): the row and one row of
    // the publish history; its media addresses stay.
    QCoro::Task<void> recordListing(Listing listing, bool success, QString message);
    // The product, its media rows and its listings.
    QCoro::Task<void> deleteProduct(QString id);

    // Queues each job: a create or update becomes an update where the product has a listing on
    // the store, else a create. A product and store with a job already has it asked for again (its
    // action and video flag replaced, waiting from `nextAttemptAt`, attempts and error cleared,
    // its place kept, its revision counted up); a new one goes last.
    QCoro::Task<void> enqueueJobs(QList<PublishJob> jobs);
    // The store's oldest waiting job, marked sending, when it is due at `now`; none otherwise
    // (a store's jobs go in the order they were made).
    QCoro::Task<std::optional<PublishJob>> claimNextJob(QString storeId, qint64 now);
    // Each store with waiting jobs and when its oldest is due, oldest first.
    QCoro::Task<QList<std::pair<QString, qint64>>> waitingStores();
    // What the send of `job` (claimed at its revision) came to, at `now`.
    QCoro::Task<void> settleJob(PublishJob job, JobOutcome outcome, qint64 now);
    // Every job on its way waits again from `now` (the worker that sent it stopped, or was
    // killed): its send asks the store for the SKU before anything is made twice. Gives how
    // many.
    QCoro::Task<qint64> reclaimSendingJobs(qint64 now);
    // Jobs newest first; a filter that is given narrows them to one product, one store or one
    // state.
    QCoro::Task<QList<PublishJob>> listJobs(std::optional<QString> productId = {},
                                            std::optional<QString> storeId = {},
                                            std::optional<JobState> state = {});
    // Failed (or waiting) jobs of these ids wait again from `now`, attempts cleared; gives the
    // jobs it changed, as they now stand.
    QCoro::Task<QList<PublishJob>> retryJobs(QList<qint64> ids, qint64 now);
    // Removes the jobs that wait or failed (a job on its way finishes); gives the jobs removed.
    QCoro::Task<QList<PublishJob>> cancelJobs(QList<qint64> ids);

    // Listings with their media addresses, newest change first; a filter that is given narrows
    // them to one product or one store.
    QCoro::Task<QList<Listing>> listListings(std::optional<QString> productId,
                                             std::optional<QString> storeId = {});
    // The listings of these products (ids without any are absent), each product's in the order
    // of listListings.
    QCoro::Task<QMap<QString, QList<Listing>>> listingsForProducts(QStringList productIds);
    // The publish jobs of these products (ids without any are absent), oldest first.
    QCoro::Task<QMap<QString, QList<PublishJob>>> jobsForProducts(QStringList productIds);

    QCoro::Task<QList<LocalMedia>> listMedia(QString productId);
    QCoro::Task<void> insertMedia(LocalMedia media);
    QCoro::Task<void> replaceMediaForProduct(QString productId, QList<LocalMedia> media);
    QCoro::Task<QMap<QString, QList<LocalMedia>>> listMediaForProducts(QStringList productIds);
    QCoro::Task<std::optional<QString>> firstThumbPath(QString productId);
    QCoro::Task<QMap<QString, std::optional<QString>>> thumbPathsFor(QStringList productIds);

    QCoro::Task<void> logPublish(QString productId, bool success, QString message);

    QCoro::Task<std::optional<LocalUserRow>> getLocalUserByEmail(QString email);
    QCoro::Task<std::optional<LocalUserRow>> getLocalUserById(QString id);
    QCoro::Task<void> insertLocalUser(LocalUserRow row);
    // Replaces an account's stored password (an older hash upgraded at sign-in).
    QCoro::Task<void> updateLocalUserPasswordHash(QString id, QString passwordHash,
                                                  qint64 updatedAt);

    // Orders of the store as read (a page), in one transaction (see recordOrderIn); an effect
    // for each, in order.
    QCoro::Task<QList<OrderEffect>> recordOrders(QString storeId, QList<StoreOrder> orders);
    // One piece sold at the desk (see recordDeskSaleIn).
    QCoro::Task<std::optional<OrderEffect::Sold>> recordDeskSale(QString productId);
    // Lists again an item whose sale was taken back (see relistIn).
    QCoro::Task<std::optional<Relisted>> relist(QString productId);
    // The pick list (see pickListIn), and a scan on it (see pickIn).
    QCoro::Task<QList<PickItem>> pickList();
    // Items whose sale was taken back before the pick (see takenBackIn).
    QCoro::Task<QList<PickItem>> takenBack();
    QCoro::Task<PickOutcome> pick(QString scan);
    // Order lines whose SKU several products share, and the operator's answer (see
    // answerSaleQuestionIn).
    QCoro::Task<QList<SaleQuestion>> saleQuestions();
    QCoro::Task<std::optional<OrderEffect::Sold>> answerSaleQuestion(qint64 questionId,
                                                                     QString productId);
    // The store's listings whose stock to ask for next (see productsToCheckIn), and a check
    // done.
    QCoro::Task<QList<LocalProduct>> productsToCheck(QString storeId, qint64 limit);
    QCoro::Task<void> markChecked(QString storeId, QString productId);
    // Where the store's last whole sales sync got to.
    QCoro::Task<std::optional<qint64>> salesCursor(QString storeId);
    QCoro::Task<void> advanceSalesCursor(QString storeId, qint64 cursor, qint64 forgetBefore);

    // Copies the catalogue file at `filePath` (opened and upgraded to the current schema
    // first, by create) into this catalogue, which holds nothing yet (see copyCatalogueIn).
    QCoro::Task<QList<std::pair<QString, qint64>>> copyFromFile(QString filePath);

    // Diagnostics: the stored schema version and the row count of each table, in schema order.
    QCoro::Task<int> storedSchemaVersion();
    QCoro::Task<QList<std::pair<QString, qint64>>> tableRowCounts();

private:
    AppDatabase(QString path, std::shared_ptr<KeyStore> keys);
    // A connection to the server.
    static std::unique_ptr<SqlDatabase> openCatalogueServer(const QString& address);

    QString _path;
    std::unique_ptr<CipherSupply> _cipher;
    std::unique_ptr<SqlDatabase> _db;
    std::unique_ptr<DatabaseThread> _thread;
};

} // namespace tessivane
