// The program's catalogue gateway on a PostgreSQL server: the operations the desk runs (stores
// with their credentials protected, products saved, searched, counted and deleted with their
// media, listings, the publish queue's claims, sales) give on the server what they give on
// SQLite.
#include "controllers/products/ProductListController.h"
#include "core/platform/FileKeyStore.h"
#include "data/AppDatabase.h"
#include "data/EditConflict.h"
#include "data/postgres/PostgresDatabase.h"
#include "postgres/ShopStore.h"
#include "providers/CatalogProviders.h"
#include "providers/L10nProvider.h"
#include "services/CatalogService.h"
#include "services/CatalogueListener.h"
#include "services/PublishQueue.h"
#include "support/Await.h"
#include "support/ManualScheduler.h"
#include "support/PostgresServer.h"
#include "support/ProductVersionChecks.h"
#include "support/RegistryOverrides.h"
#include "support/TestDatabase.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

class ServerCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        QString why;
        PostgresServer* server = PostgresServer::shared(&why);
        if (server == nullptr) {
            GTEST_SKIP() << why.toStdString();
        }
        address = server->createDatabase();
        ASSERT_TRUE(AppDatabase::isCatalogueServer(address));
        db = await(AppDatabase::create(
            address, std::make_shared<FileKeyStore>(keys.filePath("credentials.key"))));
    }
    QTemporaryDir keys;
    QString address;
    std::unique_ptr<AppDatabase> db;
};

LocalMedia photo(const QString& id, const QString& product, qint64 order) {
    return {.id = id,
            .productId = product,
            .type = QStringLiteral("photo"),
            .localPath = QStringLiteral("/photos/") + id + QStringLiteral(".jpg"),
            .remoteUrl = QString(),
            .sortOrder = order};
}

} // namespace

TEST_F(ServerCatalogue, StoresAndProductsAsOnTheDesk) {
    const StoreConnection store = shopStore();
    await(db->insertStore(store));
    EXPECT_EQ(await(db->listStores()), QList<StoreConnection>{store});
    EXPECT_EQ(await(db->getStore("s1")), store);

    for (int i = 1; i <= 3; ++i) {
        LocalProduct p = makeProduct(QStringLiteral("p%1").arg(i), QStringLiteral("SKU-%1").arg(i),
                                     100 + i, QStringLiteral("Denim jacket %1").arg(i));
        p.price = 19.5 + i;
        p.stock = i;
        await(db->saveProduct(p, {photo(QStringLiteral("m%1").arg(i), p.id, 0)},
                              MediaRows::replaceAll));
    }
    LocalProduct second = *await(db->getProduct("p2"));
    EXPECT_EQ(second.title, "Denim jacket 2");
    EXPECT_DOUBLE_EQ(second.price, 21.5);
    second.title = "Denim jacket, blue";
    second.updatedAt = 200;
    await(db->upsertProduct(second));
    EXPECT_EQ(await(db->getProduct("p2"))->title, "Denim jacket, blue");
    EXPECT_EQ(await(db->findProductBySku("SKU-3"))->id, "p3");
    EXPECT_EQ(await(db->nextAvailableSku("SKU-1")), "SKU-1-1");
    // Searching ignores case, as on the desk.
    EXPECT_EQ(await(db->countProducts(QString("denim"), std::nullopt)), 3);
    EXPECT_EQ(await(db->countProducts(QString("BLUE"), std::nullopt)), 1);
    // The count the server keeps: saves over a product count once.
    EXPECT_EQ(await(db->countProducts(std::nullopt, std::nullopt)), 3);
    QStringList newestFirst;
    for (const LocalProduct& p : await(db->listProducts(std::nullopt))) {
        newestFirst << p.id;
    }
    EXPECT_EQ(newestFirst, (QStringList{"p2", "p3", "p1"}));
    EXPECT_EQ(await(db->productsByIds({"p3", "nope", "p1"})).size(), 2);
    EXPECT_EQ(await(db->firstThumbPath("p1")), QString("/photos/m1.jpg"));
    EXPECT_EQ(await(db->listMediaForProducts({"p1", "p2"})).size(), 2);
    await(db->replaceMediaForProduct("p1", {photo("m9", "p1", 0), photo("m8", "p1", 1)}));
    EXPECT_EQ(await(db->listMedia("p1")).size(), 2);
    await(db->deleteProduct("p1"));
    EXPECT_FALSE(await(db->getProduct("p1")).has_value());
    EXPECT_EQ(await(db->countProducts(std::nullopt, std::nullopt)), 2);
    EXPECT_TRUE(await(db->listMedia("p1")).isEmpty());
    EXPECT_EQ(await(db->storedSchemaVersion()), AppDatabase::schemaVersion);
}

TEST_F(ServerCatalogue, TheQueueAndTheSalesAsOnTheDesk) {
    LocalProduct bag = makeProduct("bag", "BAG-1", 10, "Bag");
    bag.stock = 1;
    bag.locationCode = "C003";
    await(db->upsertProduct(bag));
    await(db->enqueueJobs({{.productId = "bag", .storeConnectionId = "s", .createdAt = 1},
                           {.productId = "bag", .storeConnectionId = "w", .createdAt = 2}}));
    EXPECT_EQ(await(db->listJobs()).size(), 2);
    EXPECT_EQ(await(db->waitingStores()).size(), 2);
    const std::optional<PublishJob> claimed = await(db->claimNextJob("s", 100));
    ASSERT_TRUE(claimed.has_value());
    EXPECT_EQ(claimed->state, JobState::sending);
    EXPECT_FALSE(await(db->claimNextJob("s", 100)).has_value());
    Listing listed{.productId = "bag",
                   .storeConnectionId = "s",
                   .remoteId = "901",
                   .status = ListingStatus::listed,
                   .updatedAt = 101,
                   .mediaUrls = {{"m1", "https://cdn.example/m1.jpg"}}};
    await(db->recordPublish(
        {.product = bag, .listing = listed, .sentMedia = {}, .success = true, .message = {}}));
    await(db->settleJob(*claimed, {.kind = JobOutcome::Kind::done}, 102));
    EXPECT_EQ(await(db->listJobs()).size(), 1);
    const QList<Listing> listings = await(db->listListings("bag"));
    ASSERT_EQ(listings.size(), 1);
    EXPECT_EQ(listings[0].mediaUrls.value("m1"), "https://cdn.example/m1.jpg");
    EXPECT_EQ(await(db->reclaimSendingJobs(200)), 0);

    const QList<OrderEffect> effects =
        await(db->recordOrders("w", {{.id = "o1",
                                      .number = "#1",
                                      .state = StoreOrder::State::sold,
                                      .updatedAt = 300,
                                      .lines = {{"BAG-1", 1}}}}));
    ASSERT_EQ(effects.size(), 1);
    ASSERT_EQ(effects[0].sold.size(), 1);
    EXPECT_EQ(effects[0].sold[0].otherStores, QStringList{"s"});
    EXPECT_EQ(await(db->pickList()).size(), 1);
    EXPECT_EQ(await(db->pick("C003")).kind, PickOutcome::Kind::picked);
    EXPECT_TRUE(await(db->pickList()).isEmpty());
}

// Two desks on one server claim a store's jobs at once: every job is claimed, none twice.
TEST_F(ServerCatalogue, TwoDesksNeverClaimTheSameJob) {
    const auto other = await(AppDatabase::create(
        address, std::make_shared<FileKeyStore>(keys.filePath("credentials.key"))));
    QList<PublishJob> jobs;
    for (int i = 0; i < 30; ++i) {
        jobs.append({.productId = QStringLiteral("p%1").arg(i), .storeConnectionId = "s"});
    }
    await(db->enqueueJobs(jobs));
    QList<qint64> claimed;
    for (;;) {
        // Both ask before either answer is read: their transactions meet on the server.
        auto mine = db->claimNextJob("s", 1);
        auto theirs = other->claimNextJob("s", 1);
        const std::optional<PublishJob> a = await(std::move(mine));
        const std::optional<PublishJob> b = await(std::move(theirs));
        if (!a && !b) {
            break;
        }
        for (const std::optional<PublishJob>& job : {a, b}) {
            if (job) {
                claimed.append(job->id);
            }
        }
    }
    EXPECT_EQ(claimed.size(), 30);
    EXPECT_EQ(QSet<qint64>(claimed.begin(), claimed.end()).size(), 30);
}

// The publish queue and the sales sync are one desk's at a time on a server: a second desk's
// queue waits for the role, which it takes once the first desk closes.
TEST_F(ServerCatalogue, OneDeskSendsAndReadsTheSalesAtATime) {
    auto other = await(AppDatabase::create(
        address, std::make_shared<FileKeyStore>(keys.filePath("credentials.key"))));
    EXPECT_TRUE(await(db->takeRole("sales-sync")));
    EXPECT_TRUE(await(db->takeRole("sales-sync"))); // held already
    EXPECT_FALSE(await(other->takeRole("sales-sync")));

    const auto scheduler = std::make_shared<ManualScheduler>();
    auto first = std::make_unique<PublishQueue>(*db, scheduler, L10n("en"));
    PublishQueue second(*other, scheduler, L10n("en"));
    EXPECT_TRUE(await(first->startAndLead()));
    EXPECT_FALSE(await(second.startAndLead()));
    EXPECT_FALSE(second.sending());

    first.reset();
    db.reset();
    EXPECT_TRUE(await(other->takeRole("sales-sync")));
}

// The server cut a sending desk off; the other desk took the role meanwhile: the first desk's
// queue, back on the server, finds it taken and stops sending.
TEST_F(ServerCatalogue, AQueueWhoseRoleWasTakenWhileItWasAwayStopsSending) {
    auto other = await(AppDatabase::create(
        address, std::make_shared<FileKeyStore>(keys.filePath("credentials.key"))));
    const auto scheduler = std::make_shared<ManualScheduler>();
    PublishQueue first(*db, scheduler, L10n("en"));
    PublishQueue second(*other, scheduler, L10n("en"));
    ASSERT_TRUE(await(first.startAndLead()));
    ASSERT_FALSE(await(second.startAndLead()));

    PostgresDatabase admin(address);
    admin.exec("SELECT pg_terminate_backend(pid) FROM pg_locks WHERE locktype = 'advisory'");
    for (int turn = 0; turn < 100 && (first.sending() || !second.sending()); ++turn) {
        scheduler->runAll();
        QTest::qWait(20);
    }
    EXPECT_TRUE(second.sending());
    EXPECT_FALSE(first.sending());
}

// A product one desk saves is announced on the other desk's screens at its next listen; the
// desk that saved it does not hear it back.
TEST_F(ServerCatalogue, WhatOneDeskChangesTheOtherDeskHears) {
    auto other = await(AppDatabase::create(
        address, std::make_shared<FileKeyStore>(keys.filePath("credentials.key"))));
    CatalogService mine(*db);
    CatalogService theirs(*other);
    const auto scheduler = std::make_shared<ManualScheduler>();
    CatalogueListener myEars(*db, mine, scheduler);
    CatalogueListener theirEars(*other, theirs, scheduler);
    myEars.start();
    theirEars.start();
    QSignalSpy heard(&theirs, &CatalogService::catalogChanged);
    QSignalSpy echoed(&mine, &CatalogService::catalogChanged);

    await(mine.save(ProductDraft::of(makeProduct("p1", "SKU-1", 1), {}),
                    SavePolicy::replaceWithDraft));
    ASSERT_EQ(echoed.size(), 1);
    for (int turn = 0; turn < 40 && heard.isEmpty(); ++turn) {
        scheduler->runAll();
        QTest::qWait(25);
    }
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0][0].toStringList(), QStringList{"p1"});
    EXPECT_EQ(echoed.size(), 1);
}

TEST_F(ServerCatalogue, ProductVersionsAsOnTheDesk) {
    checkProductVersions(*db);
}

// Desks saving over the same version at the same moment: the server lets one through and
// refuses each other one with its edit, whichever order their transactions meet in.
TEST_F(ServerCatalogue, OfDesksSavingOverOneVersionAtOnceOneWins) {
    auto other = await(AppDatabase::create(
        address, std::make_shared<FileKeyStore>(keys.filePath("credentials.key"))));
    await(db->upsertProduct(makeProduct("p1", "SKU-1", 1)));
    int kept = 0;
    int refused = 0;
    for (int round = 0; round < 20; ++round) {
        LocalProduct mine = *await(db->getProduct("p1"));
        LocalProduct theirs = mine;
        mine.title = QStringLiteral("mine %1").arg(round);
        theirs.title = QStringLiteral("theirs %1").arg(round);
        auto a = db->saveProduct(mine, {}, MediaRows::upsertGiven, std::nullopt, {});
        auto b = other->saveProduct(theirs, {}, MediaRows::upsertGiven, std::nullopt, {});
        for (QCoro::Task<qint64>* save : {&a, &b}) {
            try {
                EXPECT_EQ(await(std::move(*save)), mine.version + 1);
                ++kept;
            } catch (const EditConflict& conflict) {
                EXPECT_EQ(conflict.theirs().version, mine.version + 1);
                ++refused;
            }
        }
        EXPECT_EQ(await(db->getProduct("p1"))->version, mine.version + 1);
    }
    EXPECT_EQ(kept, 20);
    EXPECT_EQ(refused, 20);
}

// Two desks' product lists on one server: a product saved on one desk comes into the other
// desk's list by itself, with nothing but the desks' own timers running (how soon is
// benchmarked: bench/ServerBench.cpp).
TEST_F(ServerCatalogue, AProductSavedOnOneDeskComesIntoTheOtherDesksList) {
    auto other = await(AppDatabase::create(
        address, std::make_shared<FileKeyStore>(keys.filePath("credentials.key"))));
    Registry mine;
    Registry theirs;
    useDatabase(mine, db.get());
    useDatabase(theirs, other.get());
    for (Registry* desk : {&mine, &theirs}) {
        desk->overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
    }
    ProductListController list(theirs);
    await(list.reload());
    EXPECT_TRUE(list.pageRows().isEmpty());
    // The other desk's catalogue service (and with it its ear on the server) is up, as the
    // window has it from its start.
    await(theirs.future(catalogServiceProvider));
    const auto catalog = await(mine.future(catalogServiceProvider));

    await(catalog->save(ProductDraft::of(makeProduct("p1", "SKU-1", 1, "Canvas tote"), {}),
                        SavePolicy::replaceWithDraft));
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.pageRows().size() == 1; }, 10'000));
}

// Desks on one server read each other's store logins through the key they share, kept on the
// server sealed with the catalogue's password: a desk that signs in with another password
// cannot open it, and nothing on the server is readable without it.
TEST_F(ServerCatalogue, DesksShareTheStoreLoginsThroughTheServersKey) {
    auto first = await(AppDatabase::create(address, AppDatabase::systemKeyStore(address)));
    auto second = await(AppDatabase::create(address, AppDatabase::systemKeyStore(address)));
    const StoreConnection store = shopStore();
    await(first->insertStore(store));
    EXPECT_EQ(await(second->getStore("s1")), store);

    PostgresDatabase admin(address);
    auto sealed = admin.prepare("SELECT credentials_json FROM store_connections");
    ASSERT_TRUE(sealed->step());
    EXPECT_FALSE(sealed->valueAt(0).toString().contains("shpat_secret_9"));
    auto key = admin.prepare("SELECT sealed FROM catalogue_key");
    ASSERT_TRUE(key->step());
    EXPECT_TRUE(key->valueAt(0).toString().startsWith("tvkey1:"));

    admin.exec("CREATE ROLE back_room LOGIN PASSWORD 'another-pass-3'; "
               "GRANT ALL ON ALL TABLES IN SCHEMA public TO back_room; "
               "GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO back_room");
    QString other = address;
    other.replace(QStringLiteral("user=%1").arg(PostgresServer::user), "user=back_room")
        .replace(QStringLiteral("password=%1").arg(PostgresServer::password),
                 "password=another-pass-3");
    auto third = await(AppDatabase::create(other, AppDatabase::systemKeyStore(other)));
    try {
        await(third->getStore("s1"));
        ADD_FAILURE() << "a desk with another password read the store's login";
    } catch (const AppError& error) {
        EXPECT_EQ(error.code(), "catalogue_key_unreadable");
    }
}
