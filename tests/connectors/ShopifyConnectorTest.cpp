/*
 * Runs the Shopify connector against a fake shop on this machine and checks both sides: what the
 * connector reports and what the shop received or holds afterwards. Most tests create a product,
 * then carry the returned remote id and media addresses into later updates, searches or endings,
 * so the order of calls within a test matters. Faults set on the shop replace its answer to a
 * named request and show how the connector words a failure. The shop's counters run on through a
 * whole test, so their expected values are totals, not the effect of the last call.
 */
#include "connectors/ShopifyConnector.h"

#include "core/ShopifyApiVersion.h"
#include "support/Await.h"
#include "support/FakeShopify.h"
#include "support/TrustedCertificate.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;
using Fault = FakeStore::Fault;

namespace {

// Each test gets its own shop and folder, so products, counters and faults do not pass from one
// test to the next.
class Shopify : public ::testing::Test {
protected:
    // Each call makes a new connector. A test that makes several calls in a row keeps one in a
    // variable; the malformed-answer cases take a fresh one each.
    ShopifyConnector connector(const QString& token = FakeShopify::token) {
        // Typed as an operator would: with a scheme and a trailing slash.
        return ShopifyConnector(shop.baseUrl() + "/", {.accessToken = token});
    }
    // Returns the full path. The QFile closes as it goes out of scope, which flushes the bytes, so
    // the file is complete by the time the connector reads it. The length of `bytes` matters where
    // a test checks upload sizes.
    QString file(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // A product not yet listed: remoteId stays empty, and tests set it to turn a create into an
    // update. Price 10 and stock 4 come back in the checks as "10.00" and 4.
    static LocalProduct product() {
        LocalProduct p;
        p.id = "p1";
        p.sku = "SKU-1";
        p.title = "Denim jacket";
        p.description = "Warm <b>denim</b>";
        p.price = 10;
        p.weight = 2.5;
        p.stock = 4;
        p.createdAt = p.updatedAt = 1;
        return p;
    }

    // Must stay above `shop`: members are built in the order they are declared, and the shop takes
    // the certificate's folder in its constructor.
    const TrustedCertificate certificate;
    FakeShopify shop{certificate.folder()};
    QTemporaryDir dir;
};

} // namespace

TEST(ShopifyDomain, TheShopBaseFromWhatWasTyped) {
    // Whatever scheme was typed becomes https, trailing slashes go and a port is kept. A space, a
    // user part before "@", a path or an empty entry gives no base at all.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {"my-shop.myshopify.com", "https://my-shop.myshopify.com"},
        {"https://my-shop.myshopify.com/", "https://my-shop.myshopify.com"},
        {"HTTP://my-shop.myshopify.com//", "https://my-shop.myshopify.com"},
        {"127.0.0.1:8443", "https://127.0.0.1:8443"},
        {"my shop.myshopify.com", std::nullopt},
        {"me@evil.example", std::nullopt},
        {"evil.example/my-shop.myshopify.com", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [typed, base] : cases) {
        EXPECT_EQ(ShopifyConnector::shopBase(typed), base) << typed.toStdString();
    }
}

TEST_F(Shopify, TheCreateBodyMemberByMember) {
    LocalProduct p = product();
    p.msrp = 12;
    p.brand = "Levi's";
    p.color = "Blue";
    p.locationCode = "A002";
    const Json body = ShopifyConnector::_productBody(p, Json::array());
    // Comparing the dumped text pins the order of the members as well as their values. Colour and
    // shelf share the tags, as "Blue, loc:A002"; an unset product type is sent as null, and an
    // empty picture list adds no "images" member.
    EXPECT_EQ(body.dump(),
              R"({"product":{"title":"Denim jacket","body_html":"Warm <b>denim</b>",)"
              R"("vendor":"Levi's","product_type":null,"tags":"Blue, loc:A002","status":"active",)"
              R"("variants":[{"price":"10.00","compare_at_price":"12.00","sku":"SKU-1",)"
              R"("weight":2.5,"weight_unit":"lb","inventory_management":"shopify",)"
              R"("inventory_quantity":4}]}})");

    // The comparison price is sent when msrp is above the price: 12 against 10 gave "12.00" above,
    // while 10, 9 and 0 leave the member out. A unit Shopify does not know, such as "stone", goes
    // as "lb" with the weight's number unchanged.
    struct Case {
        double msrp;
        const char* unit;
        bool compare;
        const char* sentUnit;
    };
    for (const Case& k : {Case{10, "kg", false, "kg"}, Case{9, "g", false, "g"},
                          Case{0, "oz", false, "oz"}, Case{0, "stone", false, "lb"}}) {
        LocalProduct q = product();
        q.msrp = k.msrp;
        q.weightUnit = k.unit;
        const Json variant = ShopifyConnector::_productBody(q, {})["product"]["variants"][0];
        EXPECT_EQ(variant.contains("compare_at_price"), k.compare) << k.msrp;
        EXPECT_EQ(variant["weight_unit"], k.sentUnit) << k.unit;
        EXPECT_EQ(variant["weight"], 2.5);
    }

    LocalProduct moved = product();
    moved.remoteId = "gid-7";
    // The id goes out as a number: "gid-7" is none and becomes null, "812" becomes 812. The update
    // body has no variants, so price, SKU and stock have to reach the shop by other requests.
    EXPECT_EQ(ShopifyConnector::_updateBody(moved, Json::array()).dump(),
              R"({"product":{"id":null,"title":"Denim jacket","body_html":"Warm <b>denim</b>",)"
              R"("vendor":null,"product_type":null,"tags":"","status":"active"}})");
    moved.remoteId = "812";
    EXPECT_EQ(ShopifyConnector::_updateBody(moved, Json::array())["product"]["id"], 812);

    // One entry for each way a medium can go: a file on disk is attached, a missing file with an
    // address is sent as "src", a missing file without one is skipped, and a video is left to its
    // own upload. The kind "tryon" counts as a picture.
    const QList<LocalMedia> media{
        {"a", "p1", "photo", file("a.jpg", "JPEG"), {}, 0},
        {"b", "p1", "tryon", dir.filePath("gone.jpg"), "https://cdn/b.jpg", 1},
        {"c", "p1", "photo", dir.filePath("gone2.jpg"), {}, 2},
        {"d", "p1", "video", file("v.mp4", "MP4"), {}, 3}};
    const ShopifyConnector::ImagePayloads payloads = ShopifyConnector::_buildImagePayloads(media);
    EXPECT_EQ(payloads.images.dump(),
              R"([{"attachment":"SlBFRw==","filename":"a.jpg"},{"src":"https://cdn/b.jpg"}])");
    // `photos` lists the media behind `images` in the same order, so the shop's pictures can be
    // matched back to local ones by position; the skipped "c" has no place in either.
    ASSERT_EQ(payloads.photos.size(), 2);
    EXPECT_EQ(payloads.photos[1].id, "b");
    // A picture the listing has already goes by its id.
    EXPECT_EQ(ShopifyConnector::_buildImagePayloads(media, {{77, "https://cdn/b.jpg"}}).images[1],
              Json({{"id", 77}}));
}

TEST_F(Shopify, CreateSetsTheStockAndAttachesEveryVideo) {
    auto c = connector();
    EXPECT_TRUE(await(c.testConnection()));
    // The upper-case extension is deliberate: ".MOV" must still be sent as video/quicktime.
    const QList<LocalMedia> media{{"a", "p1", "photo", file("a.jpg", "JPEG"), {}, 0},
                                  {"v1", "p1", "video", file("one.MOV", "MOVIE-ONE"), {}, 1},
                                  {"v2", "p1", "video", file("two.webm", "MOVIE-TWO!"), {}, 2}};
    const PublishResult r = await(c.createProduct(product(), media));
    ASSERT_TRUE(r.success) << r.error.value_or("").toStdString();
    ASSERT_TRUE(r.remoteId.has_value());
    // The photo travelled in the product and the videos after it; each comes back with the
    // shop's address.
    ASSERT_TRUE(r.media.has_value());
    ASSERT_EQ(r.media->size(), 3);
    EXPECT_EQ((*r.media)[0].id, "a");
    EXPECT_TRUE((*r.media)[0].remoteUrl.endsWith("/a.jpg?v=1"));
    EXPECT_EQ((*r.media)[1].id, "v1");
    EXPECT_TRUE((*r.media)[1].remoteUrl.endsWith("/original.mp4"));
    EXPECT_EQ(shop.rejectedDocuments(), 0);

    const auto created = shop.products().at(r.remoteId->toStdString());
    EXPECT_EQ(created["images"][0]["src"], (*r.media)[0].remoteUrl.toStdString());
    // The level is kept per inventory item and location, so the connector has to take the item id
    // from the created variant before it can set the 4 pieces.
    const auto levels = shop.inventoryLevels();
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0]["location_id"], 56); // the shop's primary location
    EXPECT_EQ(levels[0]["inventory_item_id"], created["variants"][0]["inventory_item_id"]);
    EXPECT_EQ(levels[0]["available"], 4);

    const auto staged = shop.stagedUploads();
    ASSERT_EQ(staged.size(), 2u);
    // Name and byte count of the uploaded file: "MOVIE-ONE" is 9 bytes long, "MOVIE-TWO!" 10.
    EXPECT_EQ(staged[0].at("file"), "one.MOV:9");
    EXPECT_EQ(staged[1].at("file"), "two.webm:10");
    EXPECT_EQ(staged[0].count(""), 0u); // parameters without a name are left out
    const auto graphql = shop.requestsTo("POST", shop.apiPath("/graphql.json"));
    // Two requests for each video: the first asks for a place to upload to, the second attaches
    // the uploaded file to the product.
    ASSERT_EQ(graphql.size(), 4u);
    EXPECT_EQ(graphql[0].json()["variables"]["input"][0]["mimeType"], "video/quicktime");
    // Sent as text, not as a number.
    EXPECT_EQ(graphql[0].json()["variables"]["input"][0]["fileSize"], "9");
    EXPECT_EQ(graphql[1].json()["variables"]["product"]["id"],
              "gid://shopify/Product/" + r.remoteId->toStdString());
    const auto metafields = shop.metafields();
    // Two videos, yet one video_url. Right after the create it still holds the upload address; the
    // update below writes the shop's own address of the first video.
    ASSERT_EQ(metafields.size(), 1u);
    EXPECT_EQ(metafields[0]["key"], "video_url");
    EXPECT_EQ(metafields[0]["type"], "single_line_text_field");
    EXPECT_EQ(metafields[0]["value"].get<std::string>().rfind(
                  "https://shopify-staged-uploads.example/", 0),
              0u);
    // The front request is the one testConnection made, so the connection test carries the token
    // too.
    EXPECT_EQ(shop.requests().front().header("x-shopify-access-token"), FakeShopify::token);

    // An update changes the product and what a buyer pays on its variant, and sets the stock;
    // the videos it holds the shop's addresses of are not uploaded again.
    LocalProduct update = product();
    update.remoteId = *r.remoteId;
    update.title = "Denim jacket, blue";
    update.price = 12;
    update.msrp = 0;
    update.sku = "SKU-1B";
    update.stock = 3;
    QList<LocalMedia> stored = media;
    // Hands the shop's addresses back as a stored product would. They mark a medium as already
    // listed; without them the photo and both videos would be uploaded again.
    for (int i = 0; i < 3; ++i) {
        stored[i].remoteUrl = (*r.media)[i].remoteUrl;
    }
    const PublishResult updated = await(c.updateProduct(update, stored));
    ASSERT_TRUE(updated.success) << updated.error.value_or("").toStdString();
    EXPECT_EQ(updated.remoteId, r.remoteId);
    // The listing's picture went by its id: nothing uploaded again, its address unchanged.
    ASSERT_TRUE(updated.media.has_value());
    // Only the photo is reported; the videos were not sent this time.
    ASSERT_EQ(updated.media->size(), 1);
    EXPECT_EQ(updated.media->front().remoteUrl, (*r.media)[0].remoteUrl);
    // Still the single attachment of the create.
    EXPECT_EQ(shop.attachmentsReceived(), 1);
    const Json after = shop.products().at(r.remoteId->toStdString());
    EXPECT_EQ(after["title"], "Denim jacket, blue");
    EXPECT_EQ(after["status"], "active");
    EXPECT_EQ(after["images"], created["images"]);
    EXPECT_EQ(after["variants"][0]["price"], "12.00");
    // With msrp 0 the variant's comparison price is null.
    EXPECT_EQ(after["variants"][0]["compare_at_price"], nullptr);
    EXPECT_EQ(after["variants"][0]["sku"], "SKU-1B");
    EXPECT_EQ(shop.inventoryLevels().back()["available"], 3);
    EXPECT_EQ(shop.stagedUploads().size(), 2u);
    // The fake keeps each write, so the update's video_url stands behind that of the create.
    EXPECT_EQ(shop.metafields().size(), 2u);
    EXPECT_EQ(shop.metafields().back()["value"], (*r.media)[1].remoteUrl.toStdString());

    // A video the shop refuses is a warning in its words, never a silent success.
    shop.setStagedUserErrors(true);
    // Without its address two.webm counts as new, so it is the one video uploaded and refused;
    // one.MOV keeps its address and stays out of the warning.
    stored[2].remoteUrl.clear();
    const PublishResult refused = await(c.updateProduct(update, stored));
    // The product itself went through, so this is a success although `error` is set, with the same
    // text as the warning. A caller must judge by `success`, not by whether `error` is empty.
    EXPECT_TRUE(refused.success);
    EXPECT_EQ(refused.warnings, QStringList{"video_refused: two.webm: File too large"});
    EXPECT_EQ(refused.error, "video_refused: two.webm: File too large");
    ASSERT_TRUE(refused.media.has_value());
    EXPECT_EQ(refused.media->size(), 1); // the photo only
}

TEST_F(Shopify, AnUpdateKeepsTheListingsPicturesAndUploadsOnlyNewOnes) {
    auto c = connector();
    const LocalMedia first{"a", "p1", "photo", file("a.jpg", "JPEG-A"), {}, 0};
    const PublishResult created = await(c.createProduct(product(), {first}));
    ASSERT_TRUE(created.success);
    const std::string id = created.remoteId->toStdString();
    // The whole picture object is kept, so the comparison after the update also shows that its id
    // did not change.
    const Json picture = shop.products().at(id)["images"][0];

    LocalProduct update = product();
    update.remoteId = *created.remoteId;
    LocalMedia listed = first;
    listed.remoteUrl = created.media->front().remoteUrl;
    const LocalMedia added{"b", "p1", "photo", file("b.jpg", "JPEG-B"), {}, 1};
    const PublishResult updated = await(c.updateProduct(update, {listed, added}));
    ASSERT_TRUE(updated.success) << updated.error.value_or("").toStdString();
    // One attachment from the create and one for b.jpg; sending a.jpg again would make it 3.
    EXPECT_EQ(shop.attachmentsReceived(), 2);
    const Json images = shop.products().at(id)["images"];
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0], picture);
    ASSERT_EQ(updated.media->size(), 2);
    // The results follow the order of the media passed in, which is the order of the pictures in
    // the shop.
    EXPECT_EQ(updated.media->at(1).remoteUrl.toStdString(), images[1]["src"]);

    // A picture removed from the product leaves the listing.
    LocalMedia second = added;
    second.remoteUrl = updated.media->at(1).remoteUrl;
    // An update states the full set of pictures: with just b.jpg passed, a.jpg goes, and b.jpg is
    // kept by its address without a third upload.
    ASSERT_TRUE(await(c.updateProduct(update, {second})).success);
    EXPECT_EQ(shop.products().at(id)["images"].size(), 1u);
    EXPECT_EQ(shop.attachmentsReceived(), 2);

    // Deleted in the shop's admin: the update says the listing is gone.
    shop.removeProduct(id);
    const PublishResult gone = await(c.updateProduct(update, {second}));
    EXPECT_FALSE(gone.success);
    // A flag of its own, so a listing that is gone can be told from other failures without reading
    // the error text.
    EXPECT_TRUE(gone.remoteMissing);
    EXPECT_EQ(gone.error, "HTTP 404: Not Found");
}

TEST_F(Shopify, SkuSearchEndingAndGraphqlErrorsInsideA200) {
    auto c = connector();
    LocalProduct p = product();
    // Quotes and a backslash would break the search text if they were not escaped.
    p.sku = R"(A "quoted" \ SKU)";
    const PublishResult created = await(c.createProduct(p, {}));
    ASSERT_TRUE(created.success);
    const SkuSearch found = await(c.findBySku(p.sku));
    EXPECT_EQ(found.state, SkuSearch::State::found);
    EXPECT_EQ(found.remoteId, *created.remoteId);
    // "A" is the first word of the stored SKU; a match on part of a SKU must not count as found.
    EXPECT_EQ(await(c.findBySku("A")).state, SkuSearch::State::none);
    EXPECT_EQ(shop.rejectedDocuments(), 0);

    p.remoteId = *created.remoteId;
    EXPECT_TRUE(await(c.endListing(p)).success);
    // Ending a listing turns it into a draft; the product stays in the shop under the same id.
    EXPECT_EQ(shop.products().at(created.remoteId->toStdString())["status"], "draft");

    // Throttled or denied, Shopify still answers 200 with "errors": a failure, never a success.
    const Fault throttled{200, R"({"errors":[{"message":"Throttled","extensions":{)"
                               R"("code":"THROTTLED","documentation":"https://shopify.dev"}}]})"};
    // This fault outlasts the search: the create with a video further down fails with the same
    // words.
    shop.fault("POST /graphql.json", throttled);
    const SkuSearch unknown = await(c.findBySku(p.sku));
    // `failed` is kept apart from `none`: taking an unanswered search for "not there" could list
    // the same SKU twice.
    EXPECT_EQ(unknown.state, SkuSearch::State::failed);
    EXPECT_EQ(unknown.error, "graphql_errors: THROTTLED: Throttled");
    const QList<LocalMedia> video{{"v1", "p1", "video", file("one.mp4", "MOVIE"), {}, 0}};
    // Cleared, with a new SKU, so that the next call makes a second product instead of touching
    // the first.
    p.remoteId.clear();
    p.sku = "SKU-V";
    const PublishResult withVideo = await(c.createProduct(p, video));
    EXPECT_FALSE(withVideo.success);
    EXPECT_TRUE(withVideo.remoteId.has_value()); // the product is there: the next send updates it
    EXPECT_EQ(withVideo.error, "graphql_errors: THROTTLED: Throttled");

    // Here the answer holds "data" next to "errors"; the errors still decide.
    shop.fault("POST /graphql.json",
               {200, R"({"data":{"productCreateMedia":null},"errors":[{"message":"Access denied )"
                     R"(for productCreateMedia field.","extensions":{"code":"ACCESS_DENIED"}}]})"});
    const PublishResult denied = await(c.updateProduct(
        [&] {
            LocalProduct q = p;
            q.remoteId = *withVideo.remoteId;
            return q;
        }(),
        video));
    EXPECT_FALSE(denied.success);
    EXPECT_EQ(denied.error,
              "graphql_errors: ACCESS_DENIED: Access denied for productCreateMedia field.");

    shop.removeProduct(created.remoteId->toStdString());
    LocalProduct gone = product();
    gone.remoteId = *created.remoteId;
    // Ending a listing the shop no longer has sets the same flag as updating one.
    EXPECT_TRUE(await(c.endListing(gone)).remoteMissing);
}

TEST_F(Shopify, AFailureAfterTheCreateKeepsTheNewId) {
    auto c = connector();
    const QList<LocalMedia> video{{"v1", "p1", "video", file("one.mp4", "MOVIE"), {}, 0}};
    // The upload comes after the product is made, so the failure must still carry the new id;
    // without it the next send would create the product again. The XML body is not quoted, and the
    // error is just the status.
    shop.fault("POST /staged-upload", {500, "<Error>SlowDown</Error>", "application/xml"});
    const PublishResult r = await(c.createProduct(product(), video));
    EXPECT_FALSE(r.success);
    ASSERT_TRUE(r.remoteId.has_value());
    EXPECT_EQ(r.error, "HTTP 500");
    EXPECT_EQ(shop.products().size(), 1u);

    // Neither answer names a location, so there is nowhere to set the stock. The product exists by
    // then, hence a failure with an id.
    shop.fault("GET /shop.json", {200, R"({"shop":{"id":1}})"});
    shop.fault("GET /locations.json", {200, R"({"locations":[]})"});
    const PublishResult noStock = await(c.createProduct(product(), {}));
    EXPECT_FALSE(noStock.success);
    EXPECT_TRUE(noStock.remoteId.has_value());
    EXPECT_EQ(noStock.error, "stock_not_set");
}

TEST_F(Shopify, MalformedAnswersOfCreateAndTest) {
    // 33 MiB, more than the connector accepts in one answer.
    const std::string huge(33 * 1024 * 1024, 'x');
    // Nested far too deep to copy or write out: refused like any answer that is no product.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The error quotes the start of the answer, here its first 1024 characters. This string must
    // outlive `cases`, which keeps a pointer into it.
    const std::string deepSeen = "create_no_id: " + std::string(1024, '[');
    struct Case {
        Fault fault;
        const char* result; // "ok", "ok without id" or the error
    };
    const Case cases[] = {
        // The shop's own words, whichever form its "errors" take.
        {{422, R"({"errors":{"title":["can't be blank"],"sku":["taken","too long"]}})"},
         "HTTP 422: title: can't be blank; sku: taken, too long"},
        {{422, R"({"errors":["Variant is invalid"]})"}, "HTTP 422: Variant is invalid"},
        {{404, R"({"errors":"Not Found"})"}, "HTTP 404: Not Found"},
        {{502, "<html>Bad gateway</html>", "text/html"}, "HTTP 502"},
        // A create without a product id is no publish.
        {{201, ""}, "create_no_id: "},
        {{200, "<html>We'll be right back</html>", "text/html"},
         "create_no_id: <html>We'll be right back</html>"},
        {{201, R"({"product":[]})"}, R"(create_no_id: {"product":[]})"},
        {{201, R"({"product":{"id":null}})"}, R"(create_no_id: {"product":{"id":null}})"},
        {{200, huge, "application/octet-stream"}, "response_too_large"},
        {{201, deep}, deepSeen.c_str()},
    };
    for (const Case& k : cases) {
        shop.fault("POST /products.json", k.fault);
        const PublishResult r = await(connector().createProduct(product(), {}));
        // Folds the outcome into one text. A success without an id gets its own wording, so it
        // would show up as a mismatch instead of passing for a publish.
        const std::string seen =
            r.success ? (r.remoteId ? "ok" : "ok without id") : r.error.value_or("").toStdString();
        // Cut to 40 characters, or a failure would print the whole 33 MiB body.
        EXPECT_EQ(seen, k.result) << k.fault.body.substr(0, 40);
    }
    EXPECT_FALSE(await(connector("shpat_wrong").createProduct(product(), {})).success);
    // The two calls report a refused token differently: createProduct returns a failed result,
    // while testConnection throws.
    EXPECT_THROW(await(connector("shpat_wrong").testConnection()), HttpError);
    shop.fault("GET /shop.json", {200, "<html/>", "text/html"});
    EXPECT_TRUE(await(connector().testConnection())); // the status decides
    // A token that could not publish is refused by the test, naming what it lacks.
    shop.setScopes({"read_products", "write_products", "write_locations"});
    // Caught by hand because the code is checked too, which EXPECT_THROW cannot do. The code lists
    // the lacking scopes after the colon, joined by commas; those the token has are not named.
    try {
        await(connector().testConnection());
        ADD_FAILURE() << "a token without write_inventory passed";
    } catch (const AppError& error) {
        EXPECT_EQ(error.code(), "missing_scopes:write_inventory, read_orders");
    }
    // The token is a good one here, so the address alone, one that shopBase refuses, causes the
    // error.
    EXPECT_THROW(await(ShopifyConnector("me@evil.example", {.accessToken = FakeShopify::token})
                           .testConnection()),
                 AppError);
}

// An app's first token, asked for by two requests at once, is one exchange; a shop that no
// longer serves the version asked for answers with the oldest it serves, which is noted and
// logged once.
TEST_F(Shopify, AnAppsFirstTokenIsOneExchangeAndAnotherVersionIsLoggedOnce) {
    shop.setSupportedVersions({"2027-01", "2027-04"});
    // Static because the handler must be a plain function pointer: a lambda with captures does not
    // convert to one, but it may use a static.
    static int warnings = 0;
    // The handler holds for the whole process and swallows other messages while installed. No
    // ASSERT stands between here and its restoring, since an early return would leave it in place
    // for later tests.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            warnings += message.contains("Shopify answers with API version 2027-01") ? 1 : 0;
        });
    ShopifyConnector app(shop.baseUrl(), {.clientId = FakeShopify::clientId,
                                          .clientSecret = FakeShopify::clientSecret});
    // Both searches are made before either is awaited. Awaiting the first at once would let it
    // finish the token exchange before the second asked, and the sharing would go untested.
    auto one = app.findBySku("A-1");
    auto two = app.findBySku("B-2");
    EXPECT_EQ(await(std::move(one)).state, SkuSearch::State::none);
    EXPECT_EQ(await(std::move(two)).state, SkuSearch::State::none);
    EXPECT_TRUE(await(app.testConnection()));
    qInstallMessageHandler(previous);
    // Three calls in all, two searches and the connection test, share this one token.
    EXPECT_EQ(shop.tokenExchanges(), 1);
    // Asked without a connector: the version is noted for the whole program, not for each shop. It
    // is the older of the two the shop serves.
    EXPECT_EQ(answeredShopifyApiVersion(), "2027-01");
    EXPECT_EQ(warnings, 1);
}

// An app whose secret the shop no longer takes fails a publish as a login problem (the queue
// pauses the store), in the shop's words, never with the secret.
TEST_F(Shopify, AnAppTheShopRefusesFailsAPublishAsALoginProblem) {
    // The client id is right and just the secret is wrong, so the refusal comes from the token
    // exchange.
    ShopifyConnector app(shop.baseUrl(),
                         {.clientId = FakeShopify::clientId, .clientSecret = "shpss_revoked_1"});
    const PublishResult r = await(app.createProduct(product(), {}));
    EXPECT_FALSE(r.success);
    // The kind, not the text, tells a login problem from other failures.
    EXPECT_EQ(r.failure, FailureKind::unauthorized);
    ASSERT_TRUE(r.error.has_value());
    // A fixed code, a colon, then what the shop said.
    EXPECT_TRUE(r.error->startsWith("shopify_app_refused:Client authentication failed"))
        << r.error->toStdString();
    EXPECT_FALSE(r.error->contains("shpss_revoked_1"));
    // Without a token the create request has nothing to go out with, so no product is left behind.
    EXPECT_TRUE(shop.products().empty());
}
