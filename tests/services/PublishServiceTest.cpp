/*
 * Checks what PublishService sends to a store, in which order, and what it then writes to the
 * database. The tests save products, script the stores' answers and call the service;
 * ScriptedConnector notes each call in Script::calls and answers with the next scripted result or
 * a default. The connectors made by the fixture's factory share one Script, so calls to several
 * stores form a single sequence that tests address by index. The last test calls publishProblem
 * directly, without a database or a connector.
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

// Answers every call with the next scripted result of its kind and remembers the calls.
struct Script {
    struct Call {
        // "create", "update", "find" or "end".
        QString kind;
        // A find fills in the SKU and nothing else, while the other kinds hold the product as the
        // service passed it, with the remote id it chose.
        LocalProduct product;
        QList<LocalMedia> media;
        QString store;
    };
    std::vector<Call> calls;
    // Creates and updates draw from this one list, so a script names their answers in the order in
    // which the calls come, across kinds and stores.
    std::vector<PublishResult> results;
    std::vector<SkuSearch> searches;
    std::vector<PublishResult> endings;

    std::vector<QString> kinds() const {
        std::vector<QString> k;
        for (const Call& c : calls) {
            k.push_back(c.kind);
        }
        return k;
    }
};

// Hands out the scripted answers in order and, once they run out, the given default. The first one
// is copied before erase() destroys it in the vector.
template <typename T> T take(std::vector<T>& queue, T otherwise) {
    if (queue.empty()) {
        return otherwise;
    }
    T first = queue.front();
    queue.erase(queue.begin());
    return first;
}

// The service gets its connectors from a factory and the test does not hold them, so the log and
// the answers live in the shared Script. The reference needs a Script that outlives the connector,
// which the fixture's member does.
class ScriptedConnector : public StoreConnector {
public:
    ScriptedConnector(Script& script, QString store)
        : _script(script)
        , _store(std::move(store)) {}
    QCoro::Task<PublishResult> createProduct(LocalProduct p, QList<LocalMedia> m) override {
        co_return send("create", p, m);
    }
    QCoro::Task<PublishResult> updateProduct(LocalProduct p, QList<LocalMedia> m) override {
        co_return send("update", p, m);
    }
    QCoro::Task<bool> testConnection() override { co_return true; }
    QCoro::Task<SkuSearch> findBySku(QString sku) override {
        LocalProduct asked;
        asked.sku = sku;
        _script.calls.push_back({"find", asked, {}, _store});
        co_return take(_script.searches, SkuSearch::none());
    }
    QCoro::Task<PublishResult> endListing(LocalProduct p) override {
        _script.calls.push_back({"end", p, {}, _store});
        co_return take(_script.endings, PublishResult{.success = true, .remoteId = p.remoteId});
    }

private:
    // Unless scripted, a create makes "r1" and an update answers with the product's id.
    PublishResult send(const char* kind, const LocalProduct& p, const QList<LocalMedia>& m) {
        _script.calls.push_back({kind, p, m, _store});
        // The default does not depend on the store, so two stores published without a script both
        // hold "r1"; tests that need to tell them apart script their ids.
        const QString id = p.remoteId.isEmpty() ? QStringLiteral("r1") : p.remoteId;
        return take(_script.results, PublishResult{.success = true, .remoteId = id});
    }
    Script& _script;
    QString _store;
};

class Publish : public ::testing::Test {
protected:
    void SetUp() override {
        // Both stores are marketplaces, so the stricter price rule of the shops does not come into
        // play unless a test adds a shop.
        for (const char* id : {"S", "T"}) {
            await(t.db().insertStore({.id = id,
                                      .platform = StorePlatform::marvu,
                                      .label = id,
                                      .baseUrl = "https://m.example",
                                      .credentialsJson = "{}",
                                      .createdAt = 1}));
        }
    }
    // Writes a product that can pass the publish rule, with a category and a photo. The photo's id
    // is the product id with "-ph" added, so "p1" gets "p1-ph". Without a store argument the
    // product belongs to none, and a publish has to name the stores.
    LocalProduct saved(const QString& id, const QString& title = "Jacket",
                       std::optional<QString> store = std::nullopt) {
        LocalProduct p = makeProduct(id, "SKU-" + id, 5, title);
        p.category = "Jackets";
        p.storeConnectionId = store;
        await(t.db().upsertProduct(p));
        await(t.db().insertMedia({id + "-ph", id, "photo", "/p/" + id + ".jpg", {}, 0}));
        return p;
    }
    // Each call builds a new service, so what one publish knows of an earlier one comes from the
    // database.
    PublishService service() {
        return PublishService(t.db(), [this](const StoreConnection& store) {
            return std::make_unique<ScriptedConnector>(script, store.id);
        });
    }
    PublishResult publish(const QString& id, QStringList stores, bool video = false) {
        return await(service().publish(id, L10n("en"),
                                       {.storeIds = std::move(stores), .includeVideo = video}));
    }
    LocalProduct row(const QString& id) { return *await(t.db().getProduct(id)); }
    // The expectation records a wrong count without stopping the test; value(0) then gives a
    // default listing instead of reading past the end of an empty list.
    Listing listing(const QString& id, const QString& store) {
        const QList<Listing> found = await(t.db().listListings(id, store));
        EXPECT_EQ(found.size(), 1) << store.toStdString();
        return found.value(0);
    }
    QVariant logged(const QString& sql) { return RawSqlite(t.path()).scalar(sql); }

    TestDatabase t;
    Script script;
};

} // namespace

TEST_F(Publish, ACreateAsksForTheSkuFirstAndEachStoreKeepsItsOwnListing) {
    saved("p1");
    std::vector<std::pair<double, QString>> progress;
    const PublishResult r = await(service().publish(
        "p1", L10n("en"), {.storeIds = {"S"}, .onProgress = [&](double f, const QString& text) {
                               progress.push_back({f, text});
                           }}));
    EXPECT_TRUE(r.success);
    // The product has no listing yet, so the store is asked for the SKU; no search is scripted,
    // the answer is none, and the create follows.
    EXPECT_EQ(script.kinds(), (std::vector<QString>{"find", "create"}));
    EXPECT_EQ(script.calls[0].product.sku, "SKU-p1");
    EXPECT_EQ(script.calls[1].product.remoteId, "");
    Listing onS = listing("p1", "S");
    EXPECT_EQ(onS.status, ListingStatus::listed);
    EXPECT_EQ(onS.remoteId, "r1");
    EXPECT_EQ(onS.lastError, "");
    // The product's own columns follow its first store.
    const LocalProduct p = row("p1");
    EXPECT_EQ(p.storeConnectionId, "S");
    EXPECT_EQ(p.status, ProductStatus::published);
    EXPECT_EQ(p.remoteId, "r1");
    EXPECT_EQ(p.createdAt, 5);
    EXPECT_GT(p.updatedAt, 5);
    const std::vector<std::pair<double, QString>> expected{{0.10, "Preparing…"},
                                                           {0.25, "Uploading images…"},
                                                           {0.90, "Writing to store…"},
                                                           {1.0, "Publish complete"}};
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(logged("SELECT message || ' ' || store_connection_id FROM publish_log").toString(),
              "ok S");

    // Another store is a listing of its own; the first stays as it was.
    script.results = {{.success = false, .error = "Database offline"}};
    EXPECT_FALSE(publish("p1", {"T"}).success);
    // Calls 0 and 1 were the find and the create on S and call 2 is the find on T, so call 3 is
    // the create there.
    EXPECT_EQ(script.calls[3].kind, "create");
    EXPECT_EQ(listing("p1", "T").status, ListingStatus::failed);
    EXPECT_EQ(listing("p1", "T").lastError, "Database offline");
    EXPECT_EQ(listing("p1", "S"), onS);
    // The row takes the outcome of this publish to T, although the listing on S is still on sale
    // and unchanged.
    EXPECT_EQ(row("p1").status, ProductStatus::failed);
    EXPECT_EQ(row("p1").lastError, "Database offline");
    EXPECT_EQ(logged("SELECT message FROM publish_log WHERE success = 0 AND "
                     "store_connection_id = 'T'")
                  .toString(),
              "Database offline");

    // A listing updates under its id; an answer without an id keeps it.
    script.results = {{.success = true, .remoteId = "r7"}, {.success = true}};
    publish("p1", {"S"});
    publish("p1", {"S"});
    // Calls 4 and 5 follow each other without a find: a listing with a remote id is updated
    // directly. The first is sent under r1 and answered with r7, so the second goes out under r7.
    EXPECT_EQ(script.calls[4].kind, "update");
    EXPECT_EQ(script.calls[4].product.remoteId, "r1");
    EXPECT_EQ(script.calls[5].product.remoteId, "r7");
    EXPECT_EQ(listing("p1", "S").remoteId, "r7");
    EXPECT_EQ(listing("p1", "S").status, ListingStatus::listed);
}

TEST_F(Publish, SeveralStoresInOneActionEachWithItsOwnAddressesAndProgress) {
    saved("p1");
    const auto sentPhoto = [](const QString& url) {
        return QList<LocalMedia>{{"p1-ph", "p1", "photo", "/p/p1.jpg", url, 0}};
    };
    // The answers are used in the order of storeIds, so S receives s1 and T receives t1. Their
    // media carry the address that the store gave the photo.
    script.results = {{.success = true, .remoteId = "s1", .media = sentPhoto("https://s/p.jpg")},
                      {.success = true, .remoteId = "t1", .media = sentPhoto("https://t/p.jpg")}};
    std::vector<QString> texts;
    const PublishedProduct published = await(service().publishStored(
        row("p1"), await(t.db().listMedia("p1")), L10n("en"),
        {.storeIds = {"S", "T"}, .onProgress = [&](double f, const QString& text) {
             // Three decimals are needed, as 0.125 and 0.625 would be rounded with two.
             texts.push_back(QString::number(f, 'f', 3) + " " + text);
         }}));
    EXPECT_TRUE(published.result.success);
    ASSERT_EQ(published.stores.size(), 2);
    EXPECT_EQ(published.stores[0].result.remoteId, "s1");
    EXPECT_EQ(published.stores[1].result.remoteId, "t1");
    EXPECT_EQ(published.listings.size(), 2);
    EXPECT_EQ(listing("p1", "S").mediaUrls, (QMap<QString, QString>{{"p1-ph", "https://s/p.jpg"}}));
    EXPECT_EQ(listing("p1", "T").mediaUrls, (QMap<QString, QString>{{"p1-ph", "https://t/p.jpg"}}));
    EXPECT_EQ(texts.front(), "0.100 Preparing…");
    // With several stores a step is scaled into the store's share of the run: step 0.25 gives (0 +
    // 0.25) / 2 = 0.125 for S and (1 + 0.25) / 2 = 0.625 for T, with the store's label in front.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "0.125 S: Uploading images…"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "0.625 T: Uploading images…"), texts.end());
    EXPECT_EQ(texts.back(), "1.000 Publish complete");
    EXPECT_EQ(row("p1").remoteId, "s1");

    // Each store is sent its own addresses, never another store's.
    publish("p1", {"T", "S"});
    // Four calls came from the first publish, a find and a create for each store; the two new ones
    // go out without a find.
    ASSERT_EQ(script.calls.size(), 6u);
    EXPECT_EQ(script.calls[4].store, "T");
    EXPECT_EQ(script.calls[4].media.value(0).remoteUrl, "https://t/p.jpg");
    EXPECT_EQ(script.calls[5].store, "S");
    EXPECT_EQ(script.calls[5].media.value(0).remoteUrl, "https://s/p.jpg");
}

TEST_F(Publish, ALostAnswerIsAdoptedAndAListingGoneFromTheStoreIsMadeOnce) {
    saved("p1");
    // The store made the product, but its answer never arrived: the SKU finds it.
    script.searches = {SkuSearch::found("r9")};
    EXPECT_TRUE(publish("p1", {"S"}).success);
    // The find answers r9, so the service updates that product instead of creating a second one,
    // and the listing takes over the id.
    EXPECT_EQ(script.kinds(), (std::vector<QString>{"find", "update"}));
    EXPECT_EQ(script.calls[1].product.remoteId, "r9");
    EXPECT_EQ(listing("p1", "S").remoteId, "r9");

    // Deleted in the shop: asked again by SKU, then made anew, without the old addresses.
    await(t.db().recordPublish({.product = row("p1"),
                                .listing = {.productId = "p1",
                                            .storeConnectionId = "S",
                                            .remoteId = "r9",
                                            .status = ListingStatus::listed,
                                            .updatedAt = 6,
                                            .mediaUrls = {{"p1-ph", "https://old/p.jpg"}}},
                                .sentMedia = {},
                                .success = true,
                                .message = "ok"}));
    script.calls.clear();
    // The first answer belongs to the update and says that the product is gone; the second is for
    // the create. The find between them has its own list, which is empty by now and answers none.
    script.results = {{.success = false, .error = "HTTP 404", .remoteMissing = true},
                      {.success = true, .remoteId = "r10"}};
    EXPECT_TRUE(publish("p1", {"S"}).success);
    EXPECT_EQ(script.kinds(), (std::vector<QString>{"update", "find", "create"}));
    EXPECT_EQ(script.calls[0].media.value(0).remoteUrl, "https://old/p.jpg");
    // The old address was recorded for the deleted product, so the create is sent the photo
    // without one.
    EXPECT_EQ(script.calls[2].media.value(0).remoteUrl, "");
    EXPECT_EQ(listing("p1", "S").remoteId, "r10");
    // The create's answer brought no media, so the listing is left without addresses rather than
    // with the stale one.
    EXPECT_TRUE(listing("p1", "S").mediaUrls.isEmpty());

    // Gone, but the SKU is another product of the store: that one is updated.
    script.calls.clear();
    script.results = {{.success = false, .remoteMissing = true}, {.success = true}};
    script.searches = {SkuSearch::found("r11")};
    EXPECT_TRUE(publish("p1", {"S"}).success);
    EXPECT_EQ(script.kinds(), (std::vector<QString>{"update", "find", "update"}));
    EXPECT_EQ(script.calls[2].product.remoteId, "r11");
    EXPECT_EQ(listing("p1", "S").remoteId, "r11");

    // A look-up that fails sends nothing: a second product is worse than a retry.
    saved("p2");
    script.calls.clear();
    script.searches = {SkuSearch::failed("HTTP 503")};
    const PublishResult refused = publish("p2", {"S"});
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.error, "sku_lookup_failed: HTTP 503");
    // No create follows the find: a failed look-up leaves it open whether the store already has
    // the SKU.
    EXPECT_EQ(script.kinds(), (std::vector<QString>{"find"}));
    EXPECT_EQ(listing("p2", "S").status, ListingStatus::failed);
    EXPECT_EQ(listing("p2", "S").remoteId, "");
}

TEST_F(Publish, VideosStayBehindUnlessAskedAndKeepTheirRows) {
    // The product belongs to store S, so a publish without storeIds has a store to go to.
    saved("p1", "Jacket", "S");
    await(t.db().insertMedia({"p1-v", "p1", "video", "/v/p1.mp4", {}, 1}));
    // The answer names the photo alone, as the video was not sent; the check of the stored media
    // below makes sure that saving this answer does not remove the video's row.
    script.results = {{.success = true,
                       .remoteId = "r1",
                       .media = QList<LocalMedia>{
                           {"p1-ph", "p1", "photo", "/p/p1.jpg", "https://cdn/p1.jpg", 0}}}};
    std::vector<QString> texts;
    await(service().publish("p1", L10n("en"),
                            {.onProgress = [&](double, const QString& t) { texts.push_back(t); }}));
    ASSERT_EQ(script.calls[1].media.size(), 1);
    EXPECT_EQ(script.calls[1].media[0].type, "photo");
    // This step appears because the answer brought media; the first test, whose answer had none,
    // has no such step in its list.
    EXPECT_EQ(texts[2], "Media URLs synced…");
    const QList<LocalMedia> media = await(t.db().listMedia("p1"));
    ASSERT_EQ(media.size(), 2);
    EXPECT_EQ(media[0].remoteUrl, "https://cdn/p1.jpg");
    EXPECT_EQ(media[1].type, "video");

    await(service().publish("p1", L10n("en"),
                            {.includeVideo = true,
                             .onProgress = [&](double, const QString& t) { texts.push_back(t); }}));
    ASSERT_EQ(script.calls[2].media.size(), 2);
    EXPECT_EQ(script.calls[2].media[0].remoteUrl, "https://cdn/p1.jpg");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Uploading images & video…"), texts.end());
}

TEST_F(Publish, CodesBeforeAnyConnectorChangeNothing) {
    saved("p1");
    // Three refusals that come before a connector is made: an unknown product, a product with no
    // store of its own and none named, and a store id that is not in the database.
    EXPECT_EQ(await(service().publish("nope", L10n("en"))).error, "product_not_found");
    EXPECT_EQ(await(service().publish("p1", L10n("en"))).error, "no_store_selected");
    EXPECT_EQ(publish("p1", {"gone"}).error, "store_not_found");
    EXPECT_TRUE(script.calls.empty());
    EXPECT_EQ(row("p1").status, ProductStatus::ready);
    EXPECT_EQ(row("p1").storeConnectionId, std::nullopt);
    EXPECT_EQ(logged("SELECT COUNT(*) FROM publish_log").toInt(), 0);
    EXPECT_TRUE(await(t.db().listListings("p1")).isEmpty());

    // Undecodable credentials reach the caller.
    PublishService failing(t.db(), [](const StoreConnection&) -> std::unique_ptr<StoreConnector> {
        throw AppError("credentials_not_json");
    });
    // The factory's exception passes through the coroutine to the caller instead of turning into
    // an error result.
    EXPECT_THROW(await(failing.publish("p1", L10n("en"), {.storeIds = {"S"}})), AppError);
}

TEST_F(Publish, ABatchSkipsWhatFailsValidationAndGoesOn) {
    saved("a", "Jacket A");
    saved("b", "Hi");
    saved("c", "Jacket C");
    // Two answers are enough: "Hi" is refused by the rule and "zz" does not exist, so neither of
    // them reaches the connector.
    script.results = {{.success = true, .remoteId = "ra"}, {.success = false, .error = "boom"}};
    std::vector<std::tuple<int, int, QString>> calls;
    const BatchPublishResult batch =
        await(service().publishMany({"a", "b", "c", "zz"}, false, L10n("en"),
                                    [&](int i, int total, const QString& label) {
                                        calls.push_back({i, total, label});
                                    },
                                    {"S"}));
    // The callback is given each item's index and label, and comes once more at the end with index
    // 4 and an empty label. An unknown product has no title, so its id serves as the label.
    const std::vector<std::tuple<int, int, QString>> expected{
        {0, 4, "Jacket A"}, {1, 4, "Hi"}, {2, 4, "Jacket C"}, {3, 4, "zz"}, {4, 4, ""}};
    EXPECT_EQ(calls, expected);
    ASSERT_EQ(batch.items.size(), 4);
    const auto outcome = [](const BatchPublishItemResult& item) {
        return std::tuple(item.label, item.success, item.skipped, item.message);
    };
    using Outcome = std::tuple<QString, bool, bool, std::optional<QString>>;
    EXPECT_EQ(outcome(batch.items[0]), (Outcome{"Jacket A", true, false, std::nullopt}));
    EXPECT_EQ(outcome(batch.items[1]), (Outcome{"Hi", false, true, "title_too_short"}));
    EXPECT_EQ(outcome(batch.items[2]), (Outcome{"Jacket C", false, false, "boom"}));
    EXPECT_EQ(outcome(batch.items[3]), (Outcome{"zz", false, true, "product_not_found"}));
    EXPECT_EQ(batch.items[2].stores.value(0).storeLabel, "S");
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
            await(service().publishMany({"z"}, false, L10n("en"), {}, {shop}));
        ASSERT_EQ(batch.items.size(), 1);
        EXPECT_TRUE(batch.items[0].skipped);
        EXPECT_EQ(batch.items[0].message, "missing_price");
    }
    // The refusal comes before a connector is used and before the product is tied to a store.
    EXPECT_TRUE(script.calls.empty());
    EXPECT_EQ(row("z").storeConnectionId, std::nullopt);
    // Among several stores the marketplace still takes it; the shop says why not.
    const PublishedProduct mixed = await(service().publishStored(
        row("z"), await(t.db().listMedia("z")), L10n("en"), {.storeIds = {"SH", "S"}}));
    // The whole counts as failed because one store did not take the product, but not as refused,
    // because the other store was sent it.
    EXPECT_FALSE(mixed.result.success);
    EXPECT_FALSE(mixed.refused);
    EXPECT_EQ(mixed.result.error, "missing_price");
    EXPECT_TRUE(mixed.stores[0].refused);
    EXPECT_TRUE(mixed.stores[1].result.success);
    ASSERT_EQ(script.kinds(), (std::vector<QString>{"find", "create"}));
    EXPECT_EQ(script.calls[1].product.price, 0);
    EXPECT_EQ(await(t.db().listListings("z")).size(), 1);
}

TEST_F(Publish, EndingAListingKeepsTheOthersAndAFailureKeepsItOnSale) {
    saved("p1");
    publish("p1", {"S", "T"});
    script.calls.clear();
    const StorePublish ended = await(service().endListing("p1", "S"));
    EXPECT_TRUE(ended.result.success);
    EXPECT_EQ(script.kinds(), (std::vector<QString>{"end"}));
    EXPECT_EQ(script.calls[0].product.remoteId, "r1");
    EXPECT_EQ(listing("p1", "S").status, ListingStatus::ended);
    EXPECT_EQ(listing("p1", "T").status, ListingStatus::listed);
    EXPECT_EQ(logged("SELECT message || ' ' || store_connection_id FROM publish_log ORDER BY id "
                     "DESC LIMIT 1")
                  .toString(),
              "ended S");
    // Already ended: nothing is sent again.
    EXPECT_TRUE(await(service().endListing("p1", "S")).result.success);
    EXPECT_EQ(script.calls.size(), 1u);

    // The store refuses: still on sale, with its words; gone from the store counts as ended.
    script.endings = {{.success = false, .error = "HTTP 500"},
                      {.success = false, .error = "HTTP 404", .remoteMissing = true}};
    EXPECT_FALSE(await(service().endListing("p1", "T")).result.success);
    EXPECT_EQ(listing("p1", "T").status, ListingStatus::listed);
    EXPECT_EQ(listing("p1", "T").lastError, "HTTP 500");
    // With remoteMissing the failure turns into a success: the product is no longer on sale, which
    // is what ending it asks for, and the earlier error is cleared.
    EXPECT_TRUE(await(service().endListing("p1", "T")).result.success);
    EXPECT_EQ(listing("p1", "T").status, ListingStatus::ended);
    EXPECT_EQ(listing("p1", "T").lastError, "");

    EXPECT_EQ(await(service().endListing("p1", "gone")).result.error, "listing_not_found");
    EXPECT_EQ(await(service().endListing("zz", "S")).result.error, "product_not_found");
}

TEST(PublishRule, FirstProblemWinsAndAZeroPriceGoesOnlyToTheMarketplace) {
    LocalProduct p = makeProduct("p", "s", 1, "Abc");
    // A category may have spaces around it, but spaces alone, as in the last case, count as
    // missing.
    p.category = " Jackets ";
    // The type "tryon" counts as a photo here, so the first case passes with it.
    const QList<LocalMedia> photo{{"m", "p", "tryon", "/x.jpg", {}, 0}};
    const QList<LocalMedia> video{{"m", "p", "video", "/x.mp4", {}, 0}};
    // An ordered comparison with NaN is false, so a test for a price below 0 would let it pass; it
    // has to be caught on its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(LocalProduct&)> change;
        QList<LocalMedia> media;
        // The problem expected for Shopify is also the one expected for WooCommerce; no value
        // means that the product may be sent.
        std::optional<QString> shopify;
        std::optional<QString> marketplace;
    };
    // The title " Ab " has four characters but two without its spaces and is too short, while the
    // three of "Abc" pass.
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
        EXPECT_EQ(publishProblem(changed, c.media, StorePlatform::woocommerce), c.shopify)
            << c.name;
        EXPECT_EQ(publishProblem(changed, c.media, StorePlatform::marvu), c.marketplace) << c.name;
    }
}
