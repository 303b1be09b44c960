// The stores' orders, read as Shopify and WooCommerce list them (paged, in the shops' own time
// zones) from the fakes: a sale on one store ends the others and says where the item lies, a
// second sync changes nothing, stock left goes to the other listings, and what cannot be read
// marks nothing sold and keeps the cursor; the window's watcher syncs at start, after each
// interval and when asked.
#include "services/SalesSync.h"

#include "core/FormatApiError.h"
#include "core/L10n.h"
#include "core/Scheduler.h"
#include "services/PublishQueue.h"
#include "services/SalesWatcher.h"
#include "support/Await.h"
#include "support/ManualScheduler.h"
#include "support/ThreeStores.h"

#include <QSignalSpy>
#include <QTest>

using namespace tessivane;
using namespace tessivane::test;
using Fault = FakeStore::Fault;

namespace {

// Drives the sync against three fakes, known in the database by short ids: "s" is the fake `shop`,
// "w" the fake `site` and "m" the fake `market`. Each test changes a fake, syncs that one store,
// then checks the catalogue, the queued jobs and what the fakes hold.
class Sales : public ThreeStores {
protected:
    // A product listed on all three stores, with its shelf.
    LocalProduct listed(const QString& sku, qint64 stock) {
        // Shelf A002 is the one the sold-out notices further down are expected to name, so
        // changing it here breaks their exact texts.
        ProductDraft d = draft(sku);
        d.setText(FormField::location, "A002");
        d.setText(FormField::stock, QString::number(stock));
        const PublishedProduct published = publish(d);
        EXPECT_TRUE(published.result.success);
        // Read back from the database after publishing, so tests start from the stored state and
        // not from the draft.
        return *await(database.db().getProduct(d.id));
    }
    SalesReport sync(const QString& storeId) {
        // The store must exist: the optional is dereferenced without a check. Each call builds a
        // new SalesSync over the same database, so a second sync knows of the first through what
        // was stored.
        const std::optional<StoreConnection> store = await(database.db().getStore(storeId));
        return await(SalesSync(database.db()).syncStore(*store));
    }
    // Sends every job the sync queued.
    void sendJobs() {
        // The sync itself sends nothing to the other stores. Tests can therefore inspect the
        // waiting jobs first and call this when they want the fakes changed.
        PublishQueue queue(database.db(), std::make_shared<TimerScheduler>(), L10n("en"));
        queue.start();
        await(queue.untilEmpty());
    }
    // Gives an empty text when the sync had no error, so it can serve both as the message of an
    // assertion and as the value compared.
    static std::string failure(const SalesReport& report) {
        return report.error ? formatApiError(*report.error, L10n("en")).toStdString() : "";
    }
    LocalProduct product(const QString& id) { return *await(database.db().getProduct(id)); }
    QList<PublishJob> jobs() { return await(database.db().listJobs()); }
    // A table that is not there gives -1, which keeps a wrong name apart from an empty table with
    // 0 rows.
    qint64 rowCount(const QString& table) {
        for (const auto& [name, rows] : await(database.db().tableRowCounts())) {
            if (name == table) {
                return rows;
            }
        }
        return -1;
    }
};

} // namespace

TEST_F(Sales, ASaleOnOneStoreEndsTheOthersNamesTheShelfAndCountsOnce) {
    const LocalProduct tote = listed("TOTE-1", 1);
    // Taken before the sale because the remote ids are needed afterwards to find the same items in
    // the fakes.
    const QMap<QString, Listing> before = listings(tote.id);
    site.orders().place({{"TOTE-1", 1}});

    const SalesReport report = sync("w");
    ASSERT_FALSE(report.error.has_value()) << failure(report);
    EXPECT_EQ(report.ordersRead, 1);
    ASSERT_EQ(report.sold.size(), 1);
    // With the last piece sold, the notice leads to the shelf; while pieces remain it gives the
    // number left instead, as the two-piece test shows.
    EXPECT_EQ(saleNotice(report.sold[0], "Site", L10n("en")),
              "Sold on Site, order 1001 — shelf A002");
    EXPECT_EQ(product(tote.id).status, ProductStatus::sold);
    EXPECT_EQ(product(tote.id).stock, 0);
    EXPECT_EQ(listings(tote.id)["w"].status, ListingStatus::sold);
    QStringList ending;
    // The selling store gets no job: its listing is already marked sold, and just the two others
    // have to be ended.
    for (const PublishJob& job : jobs()) {
        EXPECT_EQ(job.action, JobAction::end);
        ending << job.storeConnectionId;
    }
    // Sorted so that the check does not depend on the order in which jobs are listed.
    ending.sort();
    EXPECT_EQ(ending, (QStringList{"m", "s"}));

    sendJobs();
    // Ending looks different on each store: the shop's product goes back to draft, while the
    // marketplace's stays and has its stock set to 0.
    EXPECT_EQ(shop.products().at(before["s"].remoteId.toStdString())["status"], "draft");
    EXPECT_EQ(market.products().at(before["m"].remoteId.toStdString())["stock_quantity"], 0);
    EXPECT_EQ(listings(tote.id)["m"].status, ListingStatus::ended);
    EXPECT_EQ(listings(tote.id)["s"].status, ListingStatus::ended);

    // Edited on the product page, it stays sold until the operator lists it again.
    const LocalProduct sold = product(tote.id);
    await(catalog.save(ProductDraft::of(sold, await(database.db().listMedia(tote.id))),
                       SavePolicy::keepStoredListing));
    EXPECT_EQ(product(tote.id).status, ProductStatus::sold);

    // Read again: the order is the one already counted.
    const SalesReport again = sync("w");
    // The order has not changed since the last sync, so it is not even read, and the sales table
    // keeps its single row.
    EXPECT_EQ(again.ordersRead, 0);
    EXPECT_TRUE(again.sold.isEmpty());
    EXPECT_TRUE(jobs().isEmpty());
    EXPECT_EQ(rowCount("sales"), 1);
}

TEST_F(Sales, ATwoPieceItemSoldOnceKeepsTheOtherListingsAtOne) {
    const LocalProduct pair = listed("SOCK-2", 2);
    const QMap<QString, Listing> before = listings(pair.id);
    shop.orders().place({{"SOCK-2", 1}});

    const SalesReport report = sync("s");
    ASSERT_EQ(report.sold.size(), 1);
    EXPECT_EQ(saleNotice(report.sold[0], "Shop", L10n("en")),
              "Canvas tote sold on Shop, order #1001: 1 left");
    EXPECT_EQ(product(pair.id).status, ProductStatus::published);
    EXPECT_EQ(product(pair.id).stock, 1);
    // This loop would also pass with no jobs at all; the count after it makes sure that both other
    // stores get their update.
    for (const PublishJob& job : jobs()) {
        EXPECT_EQ(job.action, JobAction::update);
    }
    EXPECT_EQ(jobs().size(), 2);

    sendJobs();
    // The stock sent is what the catalogue has left, 2 - 1 = 1, and all three listings stay open,
    // the selling one included.
    EXPECT_EQ(market.products().at(before["m"].remoteId.toStdString())["stock_quantity"], 1);
    EXPECT_EQ(site.products().at(before["w"].remoteId.toStdString())["stock_quantity"], 1);
    for (const Listing& l : listings(pair.id)) {
        EXPECT_EQ(l.status, ListingStatus::listed) << l.storeConnectionId.toStdString();
    }
}

TEST_F(Sales, ThreePagesAndAnOrderChangedDuringTheSyncAreReadOnceEach) {
    struct Case {
        const char* store;
        FakeOrders* orders;
        int count;
    };
    // The APIs allow at most 100 orders a page on WooCommerce and 250 on Shopify. So 201 is 100 +
    // 100 + 1 and 501 is 250 + 250 + 1: three pages each, the last holding one order.
    for (const Case& c : {Case{"w", &site.orders(), 201}, Case{"s", &shop.orders(), 501}}) {
        SCOPED_TRACE(c.store);
        // Each store gets a product of its own, whose id is also its SKU, so the second pass
        // starts from a full 1000 and product(sku) finds it.
        const QString sku = QStringLiteral("BULK-") + c.store;
        LocalProduct bulk = makeProduct(sku, sku, 1);
        // More than the largest number of orders, so the item never sells out: 1000 - 201 leaves
        // 799 and 1000 - 501 leaves 499.
        bulk.stock = 1000;
        await(database.db().upsertProduct(bulk));
        long long first = 0;
        for (int i = 0; i < c.count; ++i) {
            const long long id = c.orders->place({{sku.toStdString(), 1}});
            // Keeps the id of the first order placed; 0 stands for none yet.
            first = first == 0 ? id : first;
        }
        int pages = 0;
        // The callback refers to `pages` and `first`, which end with this pass of the loop, so it
        // is taken off again before the second sync.
        c.orders->onPage([&, orders = c.orders](int page) {
            ++pages;
            // The first order changes while the second page is read.
            if (page == 2) {
                orders->setStatus(first, "completed");
            }
        });
        const SalesReport report = sync(c.store);
        ASSERT_FALSE(report.error.has_value()) << failure(report);
        EXPECT_EQ(pages, 3);
        // One sale per order, neither lost nor doubled by the change made between the pages.
        EXPECT_EQ(report.sold.size(), c.count);
        EXPECT_EQ(product(sku).stock, 1000 - c.count);

        // The changed order comes again, as a change, and sells nothing twice.
        c.orders->onPage({});
        const SalesReport again = sync(c.store);
        EXPECT_EQ(again.ordersRead, 1);
        EXPECT_TRUE(again.sold.isEmpty());
        EXPECT_EQ(product(sku).stock, 1000 - c.count);
    }
}

TEST_F(Sales, WhatCannotBeReadMarksNothingSoldAndAnAnswerThatIsNoListKeepsTheCursor) {
    // ONE belongs to a single product, while twin-a and twin-b share a SKU, so a sale of TWIN
    // cannot be tied to either.
    for (const auto& [id, sku] :
         {std::pair{"one", "ONE"}, std::pair{"twin-a", "TWIN"}, std::pair{"twin-b", "TWIN"}}) {
        LocalProduct p = makeProduct(id, sku, 1);
        p.stock = 5;
        await(database.db().upsertProduct(p));
    }
    // One order, 1001, with four lines that each fail in another way: a SKU no product has, no
    // SKU, a negative quantity, and a SKU two products share.
    site.orders().place({{"NOWHERE", 1}, {"", 2}, {"ONE", -1}, {"TWIN", 1}});
    const long long doubled = site.orders().place({{"ONE", 1}, {"ONE", 2}});
    site.orders().place({{"ONE", 1}}, "pending");

    const SalesReport report = sync("w");
    ASSERT_FALSE(report.error.has_value()) << failure(report);
    // The order awaiting payment counts as read although it sells nothing. Lines that fail do not
    // stop the sync, so order 1002 after them is still counted.
    EXPECT_EQ(report.ordersRead, 3);
    EXPECT_EQ(report.unknownSkus, QStringList{"NOWHERE (1001)"});
    EXPECT_EQ(report.ambiguousSkus, QStringList{"TWIN (1001)"});
    EXPECT_EQ(report.problems,
              (QStringList{"order 1001: a line without SKU", "order 1001: ONE with quantity -1"}));
    // The SKU on two lines is one sale of three; the order awaiting payment is none yet.
    ASSERT_EQ(report.sold.size(), 1);
    EXPECT_EQ(report.sold[0].sale.quantity, 3);
    // 5 - (1 + 2) = 2. The line with quantity -1 must not put a piece back, which would give 3.
    EXPECT_EQ(product("one").stock, 2);
    EXPECT_EQ(product("twin-a").stock, 5);
    // Unreadable lines do not hold the cursor back, unlike an unreadable answer below. The check
    // also guards the dereference that follows.
    ASSERT_TRUE(await(database.db().salesCursor("w")).has_value());

    // Taken back: the sale says so; the item waits for the operator to list it again.
    site.orders().setStatus(doubled, "refunded");
    const SalesReport refunded = sync("w");
    ASSERT_EQ(refunded.cancelled.size(), 1);
    EXPECT_EQ(refunded.cancelled[0].orderNumber, "1002");
    // A refund does not return the three pieces by itself: the stock stays at 2 and not 5.
    EXPECT_EQ(product("one").stock, 2);

    // A paid order waits in the store, so a cursor moved by a failed sync would skip it for good.
    site.orders().place({{"ONE", 1}});
    const qint64 kept = *await(database.db().salesCursor("w"));
    // Well-formed JSON, but nested 300 deep and holding no orders; the other body is HTML. Both
    // must end in the same error.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    for (const std::string& body : {std::string("<br /><b>Notice</b>: PHP notice"), deep}) {
        // The fault answers one request, so it is used up by the sync below and the last sync of
        // the test gets the real list.
        site.fault("GET /orders", {.body = body, .times = 1});
        const SalesReport stopped = sync("w");
        ASSERT_TRUE(stopped.error.has_value());
        EXPECT_EQ(failure(stopped), "The store's list of orders could not be read");
        EXPECT_TRUE(stopped.sold.isEmpty());
        EXPECT_EQ(product("one").stock, 2);
        EXPECT_EQ(*await(database.db().salesCursor("w")), kept);
    }
    // The next sync reads what the failed ones could not.
    EXPECT_EQ(sync("w").sold.size(), 1);
    // 2 - 1 = 1: the order that waited through both failures is counted once.
    EXPECT_EQ(product("one").stock, 1);
}

TEST_F(Sales, TheMarketplaceShowsASaleInItsStockAndIsAskedOnlyWhatNoJobWillChange) {
    const LocalProduct pair = listed("MK-2", 2);
    const LocalProduct waits = listed("MK-W", 1);
    const QMap<QString, Listing> before = listings(pair.id);
    // The marketplace gives no order to read. The purchase leaves 1 there against 2 in the
    // catalogue, and the sync takes the difference of 1 as the sale.
    market.buy(before["m"].remoteId.toStdString(), 1);
    // A job on its way to the marketplace: its stock there is not the catalogue's yet.
    await(database.db().enqueueJobs({{.productId = waits.id,
                                      .storeConnectionId = "m",
                                      .action = JobAction::update,
                                      .nextAttemptAt = 0,
                                      .createdAt = 1,
                                      .updatedAt = 1}}));
    market.buy(listings(waits.id)["m"].remoteId.toStdString(), 1);

    const SalesReport report = sync("m");
    ASSERT_FALSE(report.error.has_value()) << failure(report);
    // Just the first item is sold. The other also has less stock on the marketplace, 0 against 1,
    // but its waiting job keeps it out of the comparison.
    ASSERT_EQ(report.sold.size(), 1);
    EXPECT_EQ(saleNotice(report.sold[0], "Market", L10n("en")),
              "Canvas tote sold on Market (its stock there went down): 1 left");
    EXPECT_EQ(product(pair.id).stock, 1);
    EXPECT_EQ(product(waits.id).stock, 1);
    // Asked again, the stock agrees with the catalogue's: nothing more sold.
    EXPECT_TRUE(sync("m").sold.isEmpty());

    market.buy(before["m"].remoteId.toStdString(), 1);
    const SalesReport soldOut = sync("m");
    ASSERT_EQ(soldOut.sold.size(), 1);
    // No order number can be named here, so the notice gives the drop in stock as its ground.
    EXPECT_EQ(saleNotice(soldOut.sold[0], "Market", L10n("en")),
              "Sold on Market (its stock there went down) — shelf A002");
    EXPECT_EQ(product(pair.id).status, ProductStatus::sold);
    EXPECT_EQ(listings(pair.id)["m"].status, ListingStatus::sold);
}

TEST_F(Sales, TheWatcherSyncsEveryStoreAtStartAfterEachIntervalAndOnceMoreWhenAskedMidway) {
    const LocalProduct tote = listed("TOTE-W", 1);
    // Time does not pass by itself in this test: the scheduler notes the delays asked for, and
    // runAll sets off what is waiting.
    const auto scheduler = std::make_shared<ManualScheduler>();
    SalesWatcher watcher(database.db(), scheduler);
    // The spies must be connected before start, or the signals of the first run could be missed.
    QSignalSpy synced(&watcher, &SalesWatcher::storeSynced);
    QSignalSpy finished(&watcher, &SalesWatcher::syncFinished);

    watcher.start(10);
    // Asked again while the first run reads: one more run follows it.
    watcher.syncNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 10000));
    // Two runs over three stores make six reports, yet syncFinished comes once, after the run that
    // was asked for midway.
    EXPECT_EQ(synced.size(), 6);
    // The next timed run is set once for both runs together, with the 10 given to start taken as
    // minutes.
    ASSERT_EQ(scheduler->delays.size(), 1u);
    EXPECT_EQ(scheduler->delays.back(), std::chrono::minutes(10));

    shop.orders().place({{"TOTE-W", 1}});
    scheduler->runAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, 10000));
    int sold = 0;
    // The spy still holds the reports of the earlier runs, so the sum covers all of them: the sale
    // shows up in one report and in no other.
    for (const QList<QVariant>& args : std::as_const(synced)) {
        sold += static_cast<int>(args[0].value<SalesReport>().sold.size());
    }
    EXPECT_EQ(sold, 1);
    EXPECT_EQ(product(tote.id).status, ProductStatus::sold);

    // No timed runs once the interval is 0; the one asked for before is forgotten.
    watcher.setInterval(0);
    scheduler->runAll();
    EXPECT_EQ(finished.size(), 2);
}

TEST_F(Sales, ASaleTakenBackBeforeThePickIsListedAgainOnEveryStoreInOneAction) {
    const LocalProduct tote = listed("TOTE-R", 1);
    const QMap<QString, Listing> before = listings(tote.id);
    const long long order = site.orders().place({{"TOTE-R", 1}});
    ASSERT_EQ(sync("w").sold.size(), 1);
    sendJobs();
    EXPECT_EQ(shop.products().at(before["s"].remoteId.toStdString())["status"], "draft");
    // While the order stands the item is really sold, so relisting is refused with an empty
    // result.
    EXPECT_FALSE(await(database.db().relist(tote.id)).has_value());

    site.orders().setStatus(order, "cancelled");
    ASSERT_EQ(sync("w").cancelled.size(), 1);
    // Once the order is cancelled nobody should fetch the item from its shelf any more.
    EXPECT_TRUE(await(database.db().pickList()).isEmpty());
    const std::optional<Relisted> relisted = await(database.db().relist(tote.id));
    ASSERT_TRUE(relisted.has_value());
    // The store that made the sale is listed again too, not just the two whose listings were
    // ended.
    EXPECT_EQ(relisted->stores, (QStringList{"m", "s", "w"}));
    EXPECT_EQ(product(tote.id).stock, 1);
    // The piece is back in stock at once, but the product is merely ready until the jobs below
    // have reached the stores.
    EXPECT_EQ(product(tote.id).status, ProductStatus::ready);

    sendJobs();
    // Undoes on each store what the sale did: the shop's draft becomes active again and the
    // marketplace's stock goes from 0 to 1.
    EXPECT_EQ(shop.products().at(before["s"].remoteId.toStdString())["status"], "active");
    EXPECT_EQ(site.products().at(before["w"].remoteId.toStdString())["status"], "publish");
    EXPECT_EQ(market.products().at(before["m"].remoteId.toStdString())["stock_quantity"], 1);
    for (const Listing& l : listings(tote.id)) {
        EXPECT_EQ(l.status, ListingStatus::listed) << l.storeConnectionId.toStdString();
    }
    // Once is enough.
    EXPECT_FALSE(await(database.db().relist(tote.id)).has_value());
}

// Two products share a SKU: the sync asks which one sold and marks neither, asks once however
// often the order is read, and the answer is the sale, with the other listings ended; a question
// whose order is cancelled before the answer goes.
TEST_F(Sales, ASkuTwoProductsShareAsksWhichOneSoldAndTheAnswerIsTheSale) {
    const LocalProduct listedOne = listed("BAG-D", 1);
    // A copy with the same SKU but its own id and shelf. It is only stored, never published, so it
    // has no listings that could add jobs.
    LocalProduct twin = listedOne;
    twin.id = "twin";
    twin.locationCode = "B007";
    await(database.db().upsertProduct(twin));
    const long long first = site.orders().place({{"BAG-D", 1}});

    const SalesReport report = sync("w");
    EXPECT_TRUE(report.sold.isEmpty());
    EXPECT_EQ(report.ambiguousSkus, QStringList{"BAG-D (1001)"});
    // A change of status makes the store list the order again. The second reading must find the
    // question already there and not add another.
    site.orders().setStatus(first, "completed");
    EXPECT_EQ(sync("w").ordersRead, 1);
    QList<SaleQuestion> asked = await(database.db().saleQuestions());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].orderNumber, "1001");
    ASSERT_EQ(asked[0].candidates.size(), 2);
    EXPECT_EQ(asked[0].candidates[0].locationCode, "A002");
    EXPECT_EQ(product(listedOne.id).status, ProductStatus::published);
    EXPECT_TRUE(jobs().isEmpty());

    // Gives the message shown to the operator when an answer is refused, or an empty text when it
    // is accepted.
    const auto refusal = [&](qint64 question, const QString& productId) {
        try {
            await(database.db().answerSaleQuestion(question, productId));
        } catch (const std::exception& error) {
            return formatApiError(error, L10n("en"));
        }
        return QString();
    };
    // A refused answer leaves the question open, which is why the proper answer after it still
    // works.
    EXPECT_EQ(refusal(asked[0].id, "someone-else"),
              "That product no longer has the SKU of the order");
    const std::optional<OrderEffect::Sold> sold =
        await(database.db().answerSaleQuestion(asked[0].id, listedOne.id));
    ASSERT_TRUE(sold.has_value());
    EXPECT_EQ(saleNotice(*sold, "Site", L10n("en")), "Sold on Site, order 1001 — shelf A002");
    EXPECT_EQ(product(listedOne.id).status, ProductStatus::sold);
    EXPECT_EQ(product("twin").stock, 1);
    // The answer does what a sync does for a clear sale: one job for each of the two other stores
    // of the chosen product.
    EXPECT_EQ(jobs().size(), 2);
    // The second answer is refused even for the same product, so one order cannot take stock
    // twice.
    EXPECT_EQ(refusal(asked[0].id, listedOne.id),
              "This sale was answered already or its order was cancelled");
    // Read again once it changes, the answered order asks nothing more.
    site.orders().setStatus(first, "processing");
    EXPECT_EQ(sync("w").ordersRead, 1);
    EXPECT_TRUE(await(database.db().saleQuestions()).isEmpty());

    const long long second = site.orders().place({{"BAG-D", 1}});
    sync("w");
    // A new order asks again, although one of the two products is already marked sold.
    ASSERT_EQ(await(database.db().saleQuestions()).size(), 1);
    site.orders().setStatus(second, "refunded");
    sync("w");
    EXPECT_TRUE(await(database.db().saleQuestions()).isEmpty());
    // The twin was a candidate in both questions but never the answer, so its one piece is
    // untouched.
    EXPECT_EQ(product("twin").stock, 1);
}
