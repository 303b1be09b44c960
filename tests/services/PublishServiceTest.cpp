/*
 * Runs PublishService on a real test database with a scripted connector in place of a store. A
 * test saves products, queues the answers the store shall give and publishes; it then compares the
 * calls the connector received with the rows, log entries and progress left behind. Each publish
 * uses a new service and a new connector, so what carries over from one to the next is in the
 * database or in the shared script. The last test needs neither and checks the validation rule by
 * itself.
 */
#include "services/PublishService.h"

#include "core/AppError.h"
#include "services/PublishRule.h"
#include "support/Await.h"
#include "support/RawSqlite.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <limits>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// Answers every create and update with the next scripted result and remembers the calls.
struct Script {
    // Holds copies of what the connector was handed, so a test can still inspect them after the
    // database rows have changed.
    struct Call {
        bool create;
        LocalProduct product;
        QList<LocalMedia> media;
    };
    std::vector<Call> calls;
    // Used up from the front, one for each create or update. When it is empty the connector
    // reports success with the id "r1".
    std::vector<PublishResult> results;
};

// Keeps only a reference to the script, because the service gets a new connector for each publish
// while the recorded calls and the remaining answers must last for the whole test.
class ScriptedConnector : public StoreConnector {
public:
    explicit ScriptedConnector(Script& script)
        : _script(script) {}
    QCoro::Task<PublishResult> createProduct(LocalProduct p, QList<LocalMedia> m) override {
        co_return next(true, p, m);
    }
    QCoro::Task<PublishResult> updateProduct(LocalProduct p, QList<LocalMedia> m) override {
        co_return next(false, p, m);
    }
    QCoro::Task<bool> testConnection() override { co_return true; }

private:
    PublishResult next(bool create, const LocalProduct& p, const QList<LocalMedia>& m) {
        _script.calls.push_back({create, p, m});
        // The answer is copied before the front element is erased, since erasing would leave a
        // reference to it dangling.
        PublishResult r = _script.results.empty() ? PublishResult{.success = true, .remoteId = "r1"}
                                                  : _script.results.front();
        if (!_script.results.empty()) {
            _script.results.erase(_script.results.begin());
        }
        return r;
    }
    Script& _script;
};

class Publish : public ::testing::Test {
protected:
    // Both stores are rows in the database because publish looks a store up by its id before it
    // asks for a connector. Two are needed to test moving a product from one to the other.
    void SetUp() override {
        for (const char* id : {"S", "T"}) {
            await(t.db().insertStore({.id = id,
                                      .platform = StorePlatform::marvu,
                                      .label = id,
                                      .baseUrl = "https://m.example",
                                      .credentialsJson = "{}",
                                      .createdAt = 1}));
        }
    }
    // Saves a product that passes validation unless the title is too short: it has a category and
    // one photo. Without a store argument it belongs to no store, and its creation time is 5, so a
    // later update time is easy to tell apart.
    LocalProduct saved(const QString& id, const QString& title = "Jacket",
                       std::optional<QString> store = std::nullopt) {
        LocalProduct p = makeProduct(id, "SKU-" + id, 5, title);
        p.category = "Jackets";
        p.storeConnectionId = store;
        await(t.db().upsertProduct(p));
        await(t.db().insertMedia({id + "-ph", id, "photo", "/p/" + id + ".jpg", {}, 0}));
        return p;
    }
    // The factory notes which store it was asked for, which shows that the lookup picked the right
    // one. It captures the fixture, so the service must not outlive the test.
    PublishService service() {
        return PublishService(t.db(), [this](const StoreConnection& store) {
            stores.push_back(store.id);
            return std::make_unique<ScriptedConnector>(script);
        });
    }
    // Dereferences the result unchecked, so the product must exist.
    LocalProduct row(const QString& id) { return *await(t.db().getProduct(id)); }

    TestDatabase t;
    Script script;
    std::vector<QString> stores;
};

} // namespace

TEST_F(Publish, AProductWithoutAStoreIsMovedThenCreatedAndTheOutcomeRecorded) {
    saved("p1");
    std::vector<std::pair<double, QString>> progress;
    const PublishResult r = await(service().publish(
        "p1", L10n("en"), {.storeId = "S", .onProgress = [&](double f, const QString& text) {
                               progress.push_back({f, text});
                           }}));
    EXPECT_TRUE(r.success);
    ASSERT_EQ(script.calls.size(), 1u);
    // The product has no remote id yet, and that is what makes this a create and not an update.
    EXPECT_TRUE(script.calls[0].create);
    // The move to the chosen store happens before the connector is called, so the connector
    // already sees the new store id.
    EXPECT_EQ(script.calls[0].product.storeConnectionId, "S");
    EXPECT_EQ(stores, std::vector<QString>{"S"});
    const LocalProduct p = row("p1");
    EXPECT_EQ(p.status, ProductStatus::published);
    EXPECT_EQ(p.remoteId, "r1");
    EXPECT_EQ(p.lastError, "");
    EXPECT_EQ(p.createdAt, 5);
    EXPECT_GT(p.updatedAt, 5);
    // The steps must come in this order, with the fraction rising to 1.0 only after the store has
    // answered.
    const std::vector<std::pair<double, QString>> expected{{0.10, "Preparing…"},
                                                           {0.25, "Uploading images…"},
                                                           {0.90, "Writing to store…"},
                                                           {1.0, "Publish complete"}};
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(RawSqlite(t.path()).scalar("SELECT message FROM publish_log").toString(), "ok");

    // Moving it to another store drops the old remote id; a failed update keeps the id.
    script.results = {{.success = false, .error = "Database offline"}};
    // The product has the remote id "r1" from store S at this point. It means nothing in store T,
    // so the call has to be a create even though the product was published before.
    EXPECT_FALSE(await(service().publish("p1", L10n("en"), {.storeId = "T"})).success);
    EXPECT_TRUE(script.calls[1].create);
    EXPECT_EQ(row("p1").status, ProductStatus::failed);
    EXPECT_EQ(row("p1").lastError, "Database offline");
    // Neither the move nor the failed create leaves an id behind, so the next publish tries a
    // create again.
    EXPECT_EQ(row("p1").remoteId, "");
    EXPECT_EQ(
        RawSqlite(t.path()).scalar("SELECT message FROM publish_log WHERE success = 0").toString(),
        "Database offline");

    // A store that answers without an id: published, the previous id kept.
    script.results = {{.success = true, .remoteId = "r7"}, {.success = true}};
    await(service().publish("p1", L10n("en")));
    // The first of these two creates the product as "r7"; the second finds that id and updates.
    // Its answer carries no id, which must not wipe the stored one.
    await(service().publish("p1", L10n("en")));
    EXPECT_FALSE(script.calls[3].create);
    EXPECT_EQ(row("p1").remoteId, "r7");
    EXPECT_EQ(row("p1").status, ProductStatus::published);
}

TEST_F(Publish, VideosStayBehindUnlessAskedAndKeepTheirRows) {
    saved("p1", "Jacket", "S");
    await(t.db().insertMedia({"p1-v", "p1", "video", "/v/p1.mp4", {}, 1}));
    script.results = {{.success = true,
                       .remoteId = "r1",
                       .media = QList<LocalMedia>{
                           {"p1-ph", "p1", "photo", "/p/p1.jpg", "https://cdn/p1.jpg", 0}}}};
    std::vector<QString> texts;
    // Without includeVideo the connector gets the photo only, though the product has two media
    // rows.
    await(service().publish("p1", L10n("en"),
                            {.onProgress = [&](double, const QString& t) { texts.push_back(t); }}));
    ASSERT_EQ(script.calls[0].media.size(), 1);
    EXPECT_EQ(script.calls[0].media[0].type, "photo");
    // The third text appears because the scripted answer returns media with remote addresses; the
    // earlier publish test, whose answer has none, goes straight to writing.
    EXPECT_EQ(texts[2], "Media URLs synced…");
    const QList<LocalMedia> media = await(t.db().listMedia("p1"));
    // The store's answer lists the photo alone. Saving it must update that row and leave the video
    // row in place, not replace the whole set.
    ASSERT_EQ(media.size(), 2);
    EXPECT_EQ(media[0].remoteUrl, "https://cdn/p1.jpg");
    EXPECT_EQ(media[1].type, "video");

    await(service().publish("p1", L10n("en"),
                            {.includeVideo = true,
                             .onProgress = [&](double, const QString& t) { texts.push_back(t); }}));
    EXPECT_EQ(script.calls[1].media.size(), 2);
    // The list still holds the texts of the first run, so the new wording is searched for instead
    // of read at a fixed position.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Uploading images & video…"), texts.end());
}

TEST_F(Publish, CodesBeforeAnyConnectorChangeNothing) {
    saved("p1");
    // The checks run in this order: the product must exist, a store must be chosen, and that store
    // must be found. Each failure comes back as a code in the result, not as an exception.
    EXPECT_EQ(await(service().publish("nope", L10n("en"))).error, "product_not_found");
    EXPECT_EQ(await(service().publish("p1", L10n("en"))).error, "no_store_selected");
    EXPECT_EQ(await(service().publish("p1", L10n("en"), {.storeId = "gone"})).error,
              "store_not_found");
    EXPECT_TRUE(script.calls.empty());
    EXPECT_EQ(row("p1").status, ProductStatus::ready);
    EXPECT_EQ(row("p1").storeConnectionId, "gone"); // the move of step 4 stays saved
    // No attempt was made on a store, so nothing is logged and the product is not marked as
    // failed.
    EXPECT_EQ(RawSqlite(t.path()).scalar("SELECT COUNT(*) FROM publish_log").toInt(), 0);

    // Undecodable credentials reach the caller.
    PublishService failing(t.db(), [](const StoreConnection&) -> std::unique_ptr<StoreConnector> {
        // Store S exists, so the lookup succeeds and the factory is reached. What it throws is
        // passed on and not turned into a failed result.
        throw AppError("credentials_not_json");
    });
    EXPECT_THROW(await(failing.publish("p1", L10n("en"), {.storeId = "S"})), AppError);
}

TEST_F(Publish, ABatchSkipsWhatFailsValidationAndGoesOn) {
    saved("a", "Jacket A");
    saved("b", "Hi");
    saved("c", "Jacket C");
    // Two answers are enough for four ids: "b" and "zz" are skipped before any connector call, so
    // the second answer goes to "c".
    script.results = {{.success = true, .remoteId = "ra"}, {.success = false, .error = "boom"}};
    std::vector<std::tuple<int, int, QString>> calls;
    const BatchPublishResult batch = await(service().publishMany(
        {"a", "b", "c", "zz"}, false, L10n("en"),
        [&](int i, int total, const QString& label) {
            calls.push_back({i, total, label});
        },
        "S"));
    // Progress is reported before each item with its index, and once more at the end with index
    // equal to total and an empty label. An id without a product is shown as the id itself.
    const std::vector<std::tuple<int, int, QString>> expected{
        {0, 4, "Jacket A"}, {1, 4, "Hi"}, {2, 4, "Jacket C"}, {3, 4, "zz"}, {4, 4, ""}};
    EXPECT_EQ(calls, expected);
    ASSERT_EQ(batch.items.size(), 4);
    // The two flags are success and skipped. An item with neither was sent and refused by the
    // store, so "boom" counts as failed while the two validation problems count as skipped.
    EXPECT_EQ(batch.items[0], (BatchPublishItemResult{"Jacket A", true, false, std::nullopt}));
    EXPECT_EQ(batch.items[1], (BatchPublishItemResult{"Hi", false, true, "title_too_short"}));
    EXPECT_EQ(batch.items[2], (BatchPublishItemResult{"Jacket C", false, false, "boom"}));
    EXPECT_EQ(batch.items[3], (BatchPublishItemResult{"zz", false, true, "product_not_found"}));
    EXPECT_EQ(batch.successCount(), 1);
    EXPECT_EQ(batch.failedCount(), 1);
    EXPECT_EQ(batch.skippedCount(), 2);
}

TEST_F(Publish, AStoredPriceOfZeroNeverReachesAShopOnlyTheMarketplace) {
    for (const auto& [id, platform] :
         {std::pair{"SH", StorePlatform::shopify}, std::pair{"WC", StorePlatform::woocommerce}}) {
        await(t.db().insertStore({.id = id,
                                  .platform = platform,
                                  .label = id,
                                  .baseUrl = "https://shop.example",
                                  .credentialsJson = "{}",
                                  .createdAt = 1}));
    }
    LocalProduct old = saved("z", "Old lamp");
    old.price = 0;
    await(t.db().upsertProduct(old));
    for (const char* shop : {"SH", "WC"}) {
        const BatchPublishResult batch =
            await(service().publishMany({"z"}, false, L10n("en"), {}, shop));
        // Reading with value() gives a default item when the list is empty, so a missing result
        // fails the comparison instead of crashing.
        EXPECT_EQ(batch.items.value(0),
                  (BatchPublishItemResult{"Old lamp", false, true, "missing_price"}));
    }
    EXPECT_TRUE(script.calls.empty());
    // Validation comes before the move in a batch, so a skipped product is not attached to the
    // shop that could not take it.
    EXPECT_EQ(row("z").storeConnectionId, std::nullopt);
    await(service().publishMany({"z"}, false, L10n("en"), {}, "S"));
    ASSERT_EQ(script.calls.size(), 1);
    EXPECT_EQ(script.calls[0].product.price, 0);
}

TEST(PublishRule, FirstProblemWinsAndAZeroPriceGoesOnlyToTheMarketplace) {
    LocalProduct p = makeProduct("p", "s", 1, "Abc");
    // The spaces around the category are harmless, whereas a category of spaces alone counts as
    // missing in the table below.
    p.category = " Jackets ";
    // A "tryon" picture satisfies the photo requirement; a video does not.
    const QList<LocalMedia> photo{{"m", "p", "tryon", "/x.jpg", {}, 0}};
    const QList<LocalMedia> video{{"m", "p", "video", "/x.mp4", {}, 0}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(LocalProduct&)> change;
        QList<LocalMedia> media;
        std::optional<QString> shopify;
        std::optional<QString> marketplace;
    };
    // Each case changes one thing in a product that is otherwise sendable. " Ab " has four
    // characters but only two once trimmed, so it is too short, while "Abc" passes. NaN needs its
    // own cases because every ordering comparison with it is false, so a plain test for a price
    // below 0 would let it through.
    const std::vector<Case> cases{
        {"sendable", [](LocalProduct&) {}, photo, std::nullopt, std::nullopt},
        {"video only", [](LocalProduct&) {}, video, "missing_photo", "missing_photo"},
        {"short title", [](LocalProduct& q) { q.title = " Ab "; }, photo, "title_too_short",
         "title_too_short"},
        {"price 0", [](LocalProduct& q) { q.price = 0; }, photo, "missing_price", std::nullopt},
        {"price below 0", [](LocalProduct& q) { q.price = -3; }, photo, "invalid_price",
         "invalid_price"},
        {"price not a number", [&](LocalProduct& q) { q.price = nan; }, photo, "invalid_price",
         "invalid_price"},
        {"msrp not a number", [&](LocalProduct& q) { q.msrp = nan; }, photo, "invalid_msrp",
         "invalid_msrp"},
        {"no category", [](LocalProduct& q) { q.category = "  "; }, photo, "missing_category",
         "missing_category"},
    };
    for (const Case& c : cases) {
        LocalProduct changed = p;
        c.change(changed);
        EXPECT_EQ(publishProblem(changed, c.media, StorePlatform::shopify), c.shopify) << c.name;
        // Both shop platforms share one expected column; a price of 0 is the only case where the
        // marketplace column differs.
        EXPECT_EQ(publishProblem(changed, c.media, StorePlatform::woocommerce), c.shopify)
            << c.name;
        EXPECT_EQ(publishProblem(changed, c.media, StorePlatform::marvu), c.marketplace) << c.name;
    }
}
