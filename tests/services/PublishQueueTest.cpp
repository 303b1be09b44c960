// The publish queue against the fakes of the stores, through the real connectors: a store down
// for a while then back gets every job once and in order, a 429's Retry-After is waited out, a
// refused login pauses only that store, a refusal fails at once, and a product edited while its
// job is on its way is sent again as it stands.
#include "services/PublishQueue.h"

#include "data/AppDatabase.h"
#include "services/CatalogService.h"
#include "support/Await.h"
#include "support/FakeMarketplace.h"
#include "support/FakeShopify.h"
#include "support/FakeWooCommerce.h"
#include "support/ManualScheduler.h"
#include "support/ScriptedCameras.h"
#include "support/TestDatabase.h"
#include "support/TrustedCertificate.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;
using Fault = FakeStore::Fault;
using Kind = QueueEvent::Kind;
using namespace std::chrono_literals;

namespace {

StoreConnection wooStore(const FakeWooCommerce& site) {
    return {.id = "w",
            .platform = StorePlatform::woocommerce,
            .label = "Site",
            .baseUrl = site.baseUrl(),
            .credentialsJson = QString(R"({"consumer_key":"%1","consumer_secret":"%2",)"
                                       R"("wp_user":"%3","wp_app_password":"%4"})")
                                   .arg(FakeWooCommerce::key, FakeWooCommerce::secret,
                                        FakeWooCommerce::wpUser, FakeWooCommerce::appPassword),
            .createdAt = 3};
}

StoreConnection shopStore(const FakeShopify& shop, const QString& token) {
    return {.id = "s",
            .platform = StorePlatform::shopify,
            .label = "Shop",
            .baseUrl = shop.baseUrl(),
            .credentialsJson = QString(R"({"access_token":"%1"})").arg(token),
            .createdAt = 2};
}

// Creates (POST) or updates (PUT) of a product the site received.
size_t sent(const FakeWooCommerce& site, const std::string& method) {
    const auto all = site.requestsTo(method, "/wp-json/wc/v3/products");
    return static_cast<size_t>(std::count_if(all.begin(), all.end(), [](const auto& r) {
        // The collection's path is 23 characters long, so position 24 is the first one after the
        // slash that follows it. A path ending in /products/17 has nothing but digits from there
        // and counts; one ending in /products/categories has letters there and is left out.
        return r.path == "/wp-json/wc/v3/products" ||
               r.path.find_first_not_of("0123456789", 24) == std::string::npos;
    }));
}

// Runs a real PublishQueue on a clock and timers that the test moves by hand. queueProduct stores
// a product with its jobs through the catalog, the queue reports what it does through jobEvent,
// and the handler keeps those events for the tests to count. The database and the scheduler are
// declared before the queue because its initializer takes both, and the catalog likewise follows
// the database.
class Queue : public ::testing::Test {
protected:
    void SetUp() override {
        photo = folder.filePath("photo.jpg");
        ScriptedCameraBackend::defaultFrame().save(photo, "JPG");
        // Connected before a test can start the queue, so the counts of events cover the whole
        // run.
        QObject::connect(&queue, &PublishQueue::jobEvent,
                         [this](const QueueEvent& e) { events.push_back(e); });
    }

    // Saves a product for these stores and queues its jobs, as the workstation does.
    QString queueProduct(const QString& sku, const QStringList& stores,
                         const QString& title = "Canvas tote") {
        ProductDraft d = ProductDraft::blank("12.50");
        // A SKU queued before gets its earlier product id back, so queueing it again edits that
        // product; a new SKU keeps the fresh id of the blank draft.
        d.id = ids.value(sku, d.id);
        ids.insert(sku, d.id);
        d.setText(FormField::sku, sku);
        d.setText(FormField::title, title);
        d.setText(FormField::category, "Bags");
        d.storeIds = stores;
        d.appendMedium("photo", photo);
        const QueuedProduct queued = await(catalog.saveAndQueue(d, SavePolicy::replaceWithDraft));
        EXPECT_FALSE(queued.problem) << queued.problem.value_or("").toStdString();
        queue.wake();
        return d.id;
    }

    // Runs the event loop until `done` holds (at most a few seconds of loopback work).
    static bool until(const std::function<bool()>& done) {
        // Each round runs a local event loop for about 5 ms, in which network replies and
        // coroutines go on, and then asks again. After ten seconds it gives up, and the result is
        // whatever the condition says then.
        QDeadlineTimer deadline(10s);
        while (!done() && !deadline.hasExpired()) {
            QEventLoop loop;
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return done();
    }
    size_t count(Kind kind) const {
        return static_cast<size_t>(std::count_if(
            events.begin(), events.end(), [&](const QueueEvent& e) { return e.kind == kind; }));
    }
    // Lets the clock run on by `by` and the queue's timers fire.
    void advance(std::chrono::milliseconds by) {
        // The clock moves before the timers fire, so a job woken by its timer already reads the
        // later time from now().
        skew += by.count();
        scheduler->runAll();
    }
    // Runs until the queue has nothing more it can send (or a few seconds have gone).
    bool drained() {
        // The flag is cleared first because a test may drain more than once. True does not mean an
        // empty job table: a failed job, or the jobs of a paused store, are still there
        // afterwards.
        drainedNow = false;
        auto draining = drain();
        return until([this] { return drainedNow; });
    }
    QCoro::Task<> drain() {
        auto waiting = queue.untilEmpty();
        co_await waiting;
        drainedNow = true;
    }
    qint64 now() const { return QDateTime::currentMSecsSinceEpoch() + skew; }
    QList<PublishJob> jobs() { return await(database.db().listJobs()); }

    QTemporaryDir folder;
    QString photo;
    TestDatabase database;
    CatalogService catalog{database.db()};
    // The queue's clock: the wall clock's (the jobs are queued at its time), moved on by hand.
    qint64 skew = 0;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    // The last argument supplies the random number behind the jitter; 0.5 leaves the waits at
    // their plain values of 15, 30 and 60 seconds.
    PublishQueue queue{
        database.db(), scheduler,         L10n("en"), buildConnector, [this] { return now(); },
        QueueTiming(), [] { return 0.5; }};
    std::vector<QueueEvent> events;
    bool drainedNow = false;
    QMap<QString, QString> ids;
};

} // namespace

TEST_F(Queue, AStoreDownForAMinuteGetsEveryJobOnceAndInOrderWhenItIsBack) {
    int port = 0;
    {
        // The fake is made to get a real port and a matching store row and is destroyed at the end
        // of this block, so it no longer listens on that port when the queue starts.
        const FakeMarketplace gone;
        port = QUrl(gone.baseUrl()).port();
        await(database.db().insertStore(gone.sellerStore("m")));
    }
    const QStringList skus{"Q-1", "Q-2", "Q-3"};
    for (const QString& sku : skus) {
        queueProduct(sku, {"m"});
    }
    queue.start();
    // Nothing answers: the oldest job waits 15 s, the others wait behind it.
    ASSERT_TRUE(until([&] { return count(Kind::waiting) == 1; }));
    EXPECT_EQ(events.back().productId, ids["Q-1"]);
    // The tolerance covers the real time that passes between the failure and this check, since
    // now() is the wall clock plus skew.
    EXPECT_NEAR(events.back().nextAttemptAt - now(), 15'000, 2'000);
    EXPECT_EQ(count(Kind::sending), 1u);
    advance(15s);
    ASSERT_TRUE(until([&] { return count(Kind::waiting) == 2; }));
    EXPECT_NEAR(events.back().nextAttemptAt - now(), 30'000, 2'000);
    EXPECT_EQ(jobs().size(), 3);

    // Back a minute later, on the same address.
    FakeMarketplace market({}, port);
    market.categories = FakeStore::Json::array({{{"id", 4}, {"name", "Bags"}, {"parent", 0}}});
    // 45 seconds outlast the 30-second wait and, with the 15 before, make up the minute of the
    // outage.
    advance(45s);
    ASSERT_TRUE(drained());
    EXPECT_TRUE(jobs().isEmpty());
    const auto creates = market.requestsTo("POST", "/wp-json/marvu/v1/products");
    ASSERT_EQ(creates.size(), 3u);
    for (size_t i = 0; i < creates.size(); ++i) {
        EXPECT_EQ(creates[i].json()["sku"], skus[static_cast<qsizetype>(i)].toStdString());
    }
    EXPECT_EQ(market.products().size(), 3u);
    EXPECT_EQ(count(Kind::listed), 3u);
    for (const QString& sku : skus) {
        const QList<Listing> listed = await(database.db().listListings(ids[sku]));
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed[0].status, ListingStatus::listed);
    }
}

TEST_F(Queue, A429IsWaitedOutAsLongAsTheStoreAsked) {
    FakeWooCommerce site;
    site.addTerm("categories", "Bags");
    await(database.db().insertStore(wooStore(site)));
    site.fault("POST /products", {.status = 429,
                                  .body = R"({"code":"too_many_requests","message":"Slow down"})",
                                  .times = 1,
                                  .headers = {{"Retry-After", "120"}}});
    queueProduct("R-1", {"w"});
    queue.start();
    ASSERT_TRUE(until([&] { return count(Kind::waiting) == 1; }));
    // The wait is the 120 seconds of the Retry-After header rather than the 15 of a first failure.
    EXPECT_NEAR(events.back().nextAttemptAt - now(), 120'000, 2'000);
    advance(110s);
    // The timers were fired at 110 of the 120 seconds; waiting for pending ones lets the queue
    // react before the POSTs are counted, so a request sent too early would show.
    ASSERT_TRUE(until([&] { return scheduler->pending.size() >= 2; }));
    EXPECT_EQ(sent(site, "POST"), 1u);
    advance(10s);
    ASSERT_TRUE(drained());
    EXPECT_EQ(site.products().size(), 1u);
    EXPECT_EQ(count(Kind::listed), 1u);
}

TEST_F(Queue, ARefusedLoginPausesThatStoreAndTheOthersGoOn) {
    const TrustedCertificate certificate;
    ASSERT_TRUE(certificate.valid());
    FakeShopify shop{certificate.folder()};
    FakeWooCommerce site;
    site.addTerm("categories", "Bags");
    await(database.db().insertStore(shopStore(shop, "shpat_wrong")));
    await(database.db().insertStore(wooStore(site)));
    queueProduct("P-1", {"s", "w"});
    queueProduct("P-2", {"s", "w"});
    queue.start();
    ASSERT_TRUE(drained());
    EXPECT_EQ(site.products().size(), 2u);
    EXPECT_TRUE(shop.products().empty());
    EXPECT_EQ(count(Kind::paused), 1u);
    EXPECT_TRUE(queue.pausedStores().contains("s"));
    // Only the first of the shop's jobs was tried; both wait.
    const QList<PublishJob> waiting = jobs();
    ASSERT_EQ(waiting.size(), 2);
    for (const PublishJob& job : waiting) {
        EXPECT_EQ(job.storeConnectionId, "s");
        // The jobs stay queued rather than failed, so they need no retry() once the login works.
        EXPECT_EQ(job.state, JobState::queued);
    }

    // The login mended: the shop's jobs go out.
    await(database.db().deleteStore("s"));
    await(database.db().insertStore(shopStore(shop, FakeShopify::token)));
    queue.resume("s");
    ASSERT_TRUE(drained());
    EXPECT_EQ(shop.products().size(), 2u);
    EXPECT_TRUE(jobs().isEmpty());
}

// The product's own columns (store, remote id, status) mirror its first store's listing, also
// when another store's job ends after it.
TEST_F(Queue, TheProductMirrorsItsOwnStoreWhicheverJobEndsLast) {
    FakeMarketplace market;
    market.categories = FakeStore::Json::array({{{"id", 4}, {"name", "Bags"}, {"parent", 0}}});
    await(database.db().insertStore(market.sellerStore("m")));
    FakeWooCommerce site;
    site.addTerm("categories", "Bags");
    await(database.db().insertStore(wooStore(site)));
    // The site makes the product but holds back its answer until release(), so the marketplace's
    // job ends first and the site's last.
    site.fault("POST /products",
               {.times = 1, .held = true, .afterHandling = true, .ownAnswer = true});
    const QString id = queueProduct("M-1", {"m", "w"});
    queue.start();
    ASSERT_TRUE(until([&] { return count(Kind::listed) == 1; }));
    EXPECT_EQ(events.back().storeId, "m");
    site.release();
    ASSERT_TRUE(drained());
    EXPECT_EQ(count(Kind::listed), 2u);
    const std::optional<LocalProduct> product = await(database.db().getProduct(id));
    ASSERT_TRUE(product);
    // The site's job ended last, yet the row still names the marketplace, the first store in the
    // product's list.
    EXPECT_EQ(product->storeConnectionId, "m");
    EXPECT_EQ(product->remoteId, QString::fromStdString(market.products().begin()->first));
    EXPECT_EQ(product->status, ProductStatus::published);
}

TEST_F(Queue, ARefusalFailsAtOnceAndRetrySendsItAgain) {
    FakeWooCommerce site;
    site.addTerm("categories", "Bags");
    await(database.db().insertStore(wooStore(site)));
    site.fault("POST /products",
               {.status = 400,
                .body = R"({"code":"woocommerce_rest_invalid_sku","message":"Invalid SKU."})",
                .times = 1});
    const QString id = queueProduct("F-1", {"w"});
    queue.start();
    ASSERT_TRUE(drained());
    ASSERT_EQ(count(Kind::failed), 1u);
    EXPECT_TRUE(events.back().message.contains("Invalid SKU."))
        << events.back().message.toStdString();
    const QList<PublishJob> failed = jobs();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].state, JobState::failed);
    // One attempt: this 400 is final and is not followed by a wait, unlike the unreachable store
    // or the 429 above.
    EXPECT_EQ(failed[0].attempts, 1);
    EXPECT_EQ(
        await(database.db().listProductIds(std::nullopt, std::nullopt, ListingFilter::failed)),
        QStringList{id});

    // retry() takes job ids and answers how many it put back; the fault was used up, so this time
    // the site accepts the product.
    EXPECT_EQ(await(queue.retry({failed[0].id})), 1);
    ASSERT_TRUE(drained());
    EXPECT_EQ(site.products().size(), 1u);
    EXPECT_TRUE(jobs().isEmpty());
}

TEST_F(Queue, AProductEditedWhileOnItsWayIsSentAgainAsItStands) {
    FakeWooCommerce site;
    site.addTerm("categories", "Bags");
    await(database.db().insertStore(wooStore(site)));
    queueProduct("E-1", {"w"}, "First words");
    // Saved twice while it waits: still one job.
    queueProduct("E-1", {"w"}, "Second words");
    EXPECT_EQ(jobs().size(), 1);
    site.fault("POST /products", {.times = 1, .held = true, .afterHandling = true});
    queue.start();
    // The product's presence at the site shows that the request has arrived while its answer is
    // still held, so the third save falls in the middle of the sending.
    ASSERT_TRUE(until([&] { return site.products().size() == 1; }));
    queueProduct("E-1", {"w"}, "Third words");
    site.release();
    ASSERT_TRUE(drained());
    ASSERT_EQ(site.products().size(), 1u);
    EXPECT_EQ(site.products().begin()->second["name"], "Third words");
    // One create and one update: the third title went to the product already made, not into a
    // second one.
    EXPECT_EQ(sent(site, "POST"), 1u);
    EXPECT_EQ(sent(site, "PUT"), 1u);
    EXPECT_TRUE(jobs().isEmpty());
}

TEST_F(Queue, TheWaitGrowsWithJitterUpToHalfAnHour) {
    // This second queue is asked for a wait and not started; its random number is 0.0 where the
    // fixture's is 0.5.
    PublishQueue jittered{
        database.db(), scheduler,         L10n("en"), buildConnector, [this] { return now(); },
        QueueTiming(), [] { return 0.0; }};
    // The plain first wait is 15 seconds; a random number of 0.0 takes a fifth off it: 15 x 0.8 =
    // 12.
    EXPECT_EQ(jittered.retryWait(1), 12s);
    EXPECT_EQ(queue.retryWait(2), 30s);
    EXPECT_EQ(queue.retryWait(3), 60s);
    // Doubling from 15 seconds would give 32 minutes at the eighth attempt, so attempt 40 is well
    // past the cap of 30 minutes.
    EXPECT_EQ(queue.retryWait(40), 30min);
}
