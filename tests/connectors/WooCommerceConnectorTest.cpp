/*
 * Publishes products through WooCommerceConnector to a fake site and checks both the returned
 * PublishResult and what the site stored. The usual path is a LocalProduct and its media in, one
 * awaited call, then a look at site.products(), site.media() or the recorded requests. googletest
 * builds a new fixture for each TEST_F, so the site and the temporary directory start fresh in
 * each. A connector remembers terms and the weight unit between calls. Tests about that memory
 * keep one connector, and tests that must ask the site again build another. A fault has to be set
 * on the site before the call it should affect.
 */
#include "connectors/WooCommerceConnector.h"

#include "core/AppError.h"
#include "support/Await.h"
#include "support/DroppingServer.h"
#include "support/FakeWooCommerce.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;
using Fault = FakeStore::Fault;
using Credentials = WooCommerceConnector::Credentials;

namespace {

// The plainest product a test can publish: with no weight, category or brand set here, a test that
// needs the unit or the term look-ups has to fill those in itself.
LocalProduct product() {
    LocalProduct p;
    p.id = "p1";
    p.sku = "SKU-1";
    p.title = "Denim jacket";
    p.price = 15;
    p.stock = 2;
    p.createdAt = p.updatedAt = 1;
    return p;
}

class Woo : public ::testing::Test {
protected:
    // Returns a new connector on each call, so nothing learned by an earlier one carries over. The
    // added slash makes the connector cope with a base URL that ends in one. Passing false leaves
    // the WordPress user and application password empty, which closes the media library route
    // while the store keys still work.
    WooCommerceConnector connector(bool applicationPassword = true) {
        return WooCommerceConnector(
            site.baseUrl() + "/",
            Credentials{FakeWooCommerce::key, FakeWooCommerce::secret,
                        applicationPassword ? FakeWooCommerce::wpUser : "",
                        applicationPassword ? FakeWooCommerce::appPassword : ""});
    }
    // The bytes are on disk by the time the path is used, because the QFile closes when it goes
    // out of scope. EXPECT is used since googletest's ASSERT macros need a function that returns
    // void.
    QString file(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    FakeWooCommerce site;
    QTemporaryDir dir;
};

} // namespace

// Needs no site: _productBody is called directly, so the whole body can be compared as text. That
// pins the order of the members as well as their values.
TEST(WooBody, MemberByMemberAndTheRulesThatVary) {
    LocalProduct p = product();
    p.description = QString(250, 'd');
    p.category = "Jackets";
    p.brand = "Acme";
    p.size = "M";
    p.locationCode = "A002";
    p.weight = 24;
    p.weightUnit = "oz";
    // 24 oz on a site that weighs in pounds is 24 / 16 = "1.500", while the product's own unit
    // still travels in the meta data. The description of 250 characters goes whole and its short
    // form is cut at 200.
    const Json body = WooCommerceConnector::_productBody(p, {.images = Json::array({{{"id", 9}}}),
                                                             .videoUrl = "https://v/1.mp4",
                                                             .categoryId = 31,
                                                             .tagId = 32,
                                                             .siteWeightUnit = WeightUnit::lb});
    EXPECT_EQ(
        body.dump(),
        R"({"name":"Denim jacket","type":"simple","status":"publish","regular_price":"15.00",)"
        R"("description":")" +
            std::string(250, 'd') + R"(","short_description":")" + std::string(200, 'd') +
            R"(","sku":"SKU-1","manage_stock":true,"stock_quantity":2,"weight":"1.500",)"
            R"("categories":[{"id":31}],"attributes":[{"name":"Size","visible":true,)"
            R"("variation":false,"options":["M"]}],"meta_data":[{"key":"location_code",)"
            R"("value":"A002"},{"key":"brand","value":"Acme"},{"key":"tessivane_weight_unit",)"
            R"("value":"oz"},{"key":"video_url","value":"https://v/1.mp4"}],)"
            R"("images":[{"id":9}],"tags":[{"id":32}]})");

    // The weight goes in the site's unit, whatever the product's.
    struct Case {
        // A null sale means that a new product must carry no sale_price member at all, which is
        // not the same as an empty one.
        double price, msrp, weight;
        const char* unit;
        WeightUnit site;
        const char *regular, *sale, *sentWeight;
    };
    // An MSRP above a nonzero price becomes the regular price and the price becomes the sale: 15
    // with 20 gives "20.00" and "15.00". A price of 0 with an MSRP of 20 gives only the regular
    // "20.00". Weights are rounded to three decimals: 2 kg is 4.409 lb and 1 lb is 0.454 kg. A
    // weight of 0 is sent as an empty string.
    const Case cases[] = {
        {15, 0, 0, "lb", WeightUnit::kg, "15.00", nullptr, ""},
        {15, 20, 2, "kg", WeightUnit::kg, "20.00", "15.00", "2.000"},
        {15, 20, 2, "kg", WeightUnit::lb, "20.00", "15.00", "4.409"},
        {0, 20, 1, "lb", WeightUnit::kg, "20.00", nullptr, "0.454"},
        {0, 20, 24, "oz", WeightUnit::oz, "20.00", nullptr, "24.000"},
        // An MSRP below the price is no regular price.
        {20, 10, 1, "g", WeightUnit::g, "20.00", nullptr, "1.000"},
    };
    for (const Case& k : cases) {
        LocalProduct q = product();
        q.price = k.price;
        q.msrp = k.msrp;
        q.weight = k.weight;
        q.weightUnit = k.unit;
        const Json b = WooCommerceConnector::_productBody(q, {.siteWeightUnit = k.site});
        EXPECT_EQ(b["regular_price"], k.regular) << k.price << "/" << k.msrp;
        EXPECT_EQ(b.contains("sale_price"), k.sale != nullptr) << k.price << "/" << k.msrp;
        // Indexing a const Json by a missing key is undefined, so the sale is read only for the
        // rows that expect one.
        if (k.sale) {
            EXPECT_EQ(b["sale_price"], k.sale);
        }
        // An update ends a sale the listing may still have, and never empties its pictures.
        const Json u =
            WooCommerceConnector::_productBody(q, {.siteWeightUnit = k.site, .update = true});
        // Unlike a create, an update names sale_price even when there is no sale, since a member
        // left out would leave the old value standing.
        EXPECT_EQ(u["sale_price"], k.sale ? k.sale : "");
        EXPECT_FALSE(u.contains("images"));
        // A create without pictures sends an empty list, but an update has to leave the member
        // out, because an empty list would clear the listing.
        EXPECT_EQ(b["images"], Json::array());
        EXPECT_EQ(b["weight"], k.sentWeight);
        // The unit is the last meta entry here because no video is given; a video URL would come
        // after it.
        EXPECT_EQ(b["meta_data"].back()["value"], k.unit);
        EXPECT_EQ(b["tags"], Json::array());
        EXPECT_EQ(b["categories"], Json::array());
    }
}

TEST_F(Woo, ImagesGoToTheMediaLibraryWithAnApplicationPassword) {
    EXPECT_TRUE(await(connector().testConnection()));
    EXPECT_TRUE(await(connector().testMediaUploads()));
    // The store keys alone are not enough for the media library; the check answers false instead
    // of throwing.
    EXPECT_FALSE(await(connector(false).testMediaUploads()));
    const QList<LocalMedia> media{
        {"a", "p1", "photo", file("a.jpg", "JPEG-A"), {}, 0},
        {"b", "p1", "photo", dir.filePath("gone.jpg"), "https://cdn/b.jpg", 1},
        {"v", "p1", "video", file("clip.avi", "AVI"), {}, 2},
    };
    auto c = connector();
    const PublishResult r = await(c.createProduct(product(), media));
    ASSERT_TRUE(r.success) << r.error.value_or("").toStdString();
    EXPECT_EQ(r.error, std::nullopt);
    const auto created = site.products().at(r.remoteId->toStdString());
    ASSERT_EQ(created["images"].size(), 1u);
    // The size is the six bytes of "JPEG-A", so the file arrived unwrapped and whole.
    EXPECT_EQ(site.media().at("a.jpg"), std::make_pair(std::string("image/jpeg"), size_t{6}));
    EXPECT_EQ(site.media().at("clip.avi").first, "video/x-msvideo");
    EXPECT_EQ(created["meta_data"].back()["key"], "video_url");
    // The stock route was tried first, with the keys in the query.
    const auto first = site.requestsTo("POST", "/wp-json/wc/v3/products/media");
    // Two files reached the media library, yet the stock route was asked only once.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].param("consumer_key"), FakeWooCommerce::key);
    EXPECT_EQ(first[0].header("content-disposition"), "attachment; filename=\"a.jpg\"");

    // A video with a remote URL and its file at hand is not sent again; an update is a PUT.
    LocalProduct update = product();
    update.remoteId = *r.remoteId;
    // The clip's file still exists from the first publish, so the remote URL alone decides that it
    // is not uploaded.
    const QList<LocalMedia> sent{
        {"v", "p1", "video", dir.filePath("clip.avi"), "https://v/known.avi", 0}};
    const PublishResult updated = await(c.updateProduct(update, sent));
    EXPECT_TRUE(updated.success);
    EXPECT_EQ(updated.remoteId, r.remoteId);
    EXPECT_EQ(site.products().at(r.remoteId->toStdString())["meta_data"].back()["value"],
              "https://v/known.avi");
    // Still the two uploads of the create: the update added none.
    EXPECT_EQ(site.requestsTo("POST", "/wp-json/wp/v2/media").size(), 2u);

    // A plug-in that serves products/media takes the image directly.
    site.setProductsMedia(true);
    // Works without an application password, and the media library count below stays at two, so
    // the picture took the plug-in's route.
    EXPECT_TRUE(await(connector(false).createProduct(product(), {media[0]})).success);
    EXPECT_EQ(site.requestsTo("POST", "/wp-json/wp/v2/media").size(), 2u);
}

// With neither upload route open the product is still published. The result is then a success that
// also carries an error, so a caller has to look at both. The "tryon" file counts as a picture
// like the "photo" one.
TEST_F(Woo, ImagesTheSiteRefusesAreReportedNotHidden) {
    const QList<LocalMedia> media{{"a", "p1", "photo", file("a.jpg", "JPEG-A"), {}, 0},
                                  {"b", "p1", "tryon", file("b.jpg", "JPEG-B"), {}, 1}};
    const PublishResult r = await(connector(false).createProduct(product(), media));
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.error, "images_skipped: 2");
    ASSERT_EQ(r.warnings.size(), 2);
    // Each skipped picture has its own warning, made of the file name and the site's own message.
    EXPECT_EQ(r.warnings[0],
              "a.jpg not uploaded: Sorry, you are not allowed to create posts as this user.");
    EXPECT_EQ(site.products().at(r.remoteId->toStdString())["images"], Json::array());
}

TEST_F(Woo, MalformedAnswersOfCreateAndTest) {
    DroppingServer resetting;
    ASSERT_TRUE(resetting.isListening());
    // The result is "ok" for a publish that returned an id, or otherwise the exact error text.
    struct Case {
        Fault fault;
        const char* result;
    };
    // A JSON refusal is reported by its message, and an HTML one only by its status. A 2xx answer
    // without a usable id fails and quotes the body. An id sent as the string "77" is accepted.
    // The 33 MiB body is above the connector's limit on answers.
    const Case cases[] = {
        {{400,
          R"({"code":"woocommerce_rest_product_invalid_id","message":"Invalid or duplicated SKU."})"},
         "Invalid or duplicated SKU."},
        {{500, "<html>Fatal error</html>", "text/html"}, "HTTP 500"},
        // A create is published only when the site names the new product.
        {{201, ""}, "create_no_id: "},
        {{201, "[1]"}, "create_no_id: [1]"},
        {{200, "<html>Down for maintenance</html>", "text/html"},
         "create_no_id: <html>Down for maintenance</html>"},
        {{201, R"({"id":"77"})"}, "ok"},
        {{200, std::string(33 * 1024 * 1024, 'x'), "application/octet-stream"},
         "response_too_large"},
    };
    for (const Case& k : cases) {
        site.fault("POST /products", k.fault);
        const PublishResult r = await(connector().createProduct(product(), {}));
        // A success without an id gets its own text, so it cannot pass for "ok" in the comparison.
        const std::string seen =
            r.success ? (r.remoteId ? "ok" : "ok without id") : r.error.value_or("").toStdString();
        // Cut to 40 characters to keep the 33 MiB body out of a failure message.
        EXPECT_EQ(seen, k.result) << k.fault.body.substr(0, 40);
    }
    WooCommerceConnector wrong(site.baseUrl(), Credentials{"ck_wrong_key", "cs_wrong_secret"});
    // testConnection throws on failure, whereas createProduct turns the same kind of failure into
    // an unsuccessful result, as the reset connector shows below.
    EXPECT_THROW(await(wrong.testConnection()), HttpError);
    WooCommerceConnector reset(resetting.baseUrl(),
                               Credentials{FakeWooCommerce::key, FakeWooCommerce::secret});
    EXPECT_THROW(await(reset.testConnection()), HttpError);
    EXPECT_FALSE(await(reset.createProduct(product(), {})).success);
    // The path is the temporary directory itself: it exists but cannot be read as a file. This
    // differs from a picture the site refuses, which only leads to a warning.
    const QList<LocalMedia> unreadable{{"a", "p1", "photo", dir.path(), {}, 0}};
    const PublishResult r = await(connector().createProduct(product(), unreadable));
    EXPECT_FALSE(r.success); // a local file that cannot be read ends the publish
}

// A category path is followed level by level, so "Jackets" has to be found or made below
// "Clothing". The brand becomes a tag and is matched without regard to case and with the site's
// HTML entities decoded: "ACME & Co" finds "Acme &amp; Co".
TEST_F(Woo, CategoriesAndTheBrandGoAsTheSitesTermIds) {
    const int clothing = site.addTerm("categories", "Clothing");
    site.addTerm("categories", "Jackets"); // a namesake at the top is not the one meant
    const int acme = site.addTerm("tags", "Acme &amp; Co");
    LocalProduct p = product();
    p.category = "Clothing > Jackets";
    p.brand = "ACME & Co";
    auto c = connector();
    const PublishResult first = await(c.createProduct(p, {}));
    ASSERT_TRUE(first.success) << first.error.value_or("").toStdString();
    const auto categories = site.terms("categories");
    // Clothing, the top-level Jackets and the newly made child. The assertion also guards the
    // calls to back() that follow.
    ASSERT_EQ(categories.size(), 3u);
    EXPECT_EQ(categories.back()["name"], "Jackets");
    EXPECT_EQ(categories.back()["parent"], clothing);
    const Json created = site.products().at(first.remoteId->toStdString());
    EXPECT_EQ(created["categories"], Json::array({{{"id", categories.back()["id"]}}}));
    EXPECT_EQ(created["tags"], Json::array({{{"id", acme}}}));

    // Known terms are not looked up again by the same connector.
    const size_t lookUps = site.requestsTo("GET", "/wp-json/wc/v3/products/").size();
    p.sku = "SKU-2";
    ASSERT_TRUE(await(c.createProduct(p, {})).success);
    EXPECT_EQ(site.requestsTo("GET", "/wp-json/wc/v3/products/").size(), lookUps);

    // A term another client made meanwhile is taken from the site's refusal.
    site.fault("GET /products/tags", {200, "[]"});
    p.brand = "acme & co";
    p.sku = "SKU-3";
    const PublishResult again = await(connector().createProduct(p, {}));
    ASSERT_TRUE(again.success) << again.error.value_or("").toStdString();
    EXPECT_EQ(site.products().at(again.remoteId->toStdString())["tags"],
              Json::array({{{"id", acme}}}));
    EXPECT_EQ(site.terms("tags").size(), 1u);
}

TEST_F(Woo, AnUpdateKeepsTheListingsPicturesAndEndsAnOldSale) {
    LocalProduct p = product();
    // An MSRP of 20 over a price of 10 puts the product on sale; setting the MSRP to 0 later ends
    // that sale.
    p.price = 10;
    p.msrp = 20;
    const LocalMedia photo{"a", "p1", "photo", file("a.jpg", "JPEG-A"), {}, 0};
    auto c = connector();
    const PublishResult created = await(c.createProduct(p, {photo}));
    ASSERT_TRUE(created.success);
    // The uploaded picture comes back with the site's address.
    ASSERT_TRUE(created.media.has_value());
    ASSERT_EQ(created.media->size(), 1);
    const QString address = created.media->front().remoteUrl;
    EXPECT_TRUE(address.endsWith("/uploads/a.jpg")) << address.toStdString();
    const std::string id = created.remoteId->toStdString();
    // Kept as the reference for the two updates below, which must leave the pictures exactly as
    // they are.
    const Json picture = site.products().at(id)["images"];

    // The sale ended; the picture is on the listing already and is named by its id.
    p.remoteId = *created.remoteId;
    p.msrp = 0;
    LocalMedia known = photo;
    known.remoteUrl = address;
    ASSERT_TRUE(await(c.updateProduct(p, {known})).success);
    // One upload in total and no sideloaded image below: the known address was neither uploaded
    // again nor handed to the site to fetch.
    EXPECT_EQ(site.requestsTo("POST", "/wp-json/wp/v2/media").size(), 1u);
    EXPECT_EQ(site.products().at(id)["sale_price"], "");
    EXPECT_EQ(site.products().at(id)["images"], picture);
    EXPECT_EQ(site.sideloadedImages(), 0);

    // No picture could be uploaded: the listing keeps the ones it has.
    const LocalMedia fresh{"b", "p1", "photo", file("b.jpg", "JPEG-B"), {}, 1};
    const PublishResult refused = await(connector(false).updateProduct(p, {fresh}));
    EXPECT_TRUE(refused.success);
    EXPECT_EQ(refused.error, "images_skipped: 1");
    EXPECT_EQ(site.products().at(id)["images"], picture);

    // An update the site answers without the product is no success.
    site.fault("PUT /products", {200, "<html>ok</html>", "text/html"});
    const PublishResult html = await(c.updateProduct(p, {known}));
    EXPECT_FALSE(html.success);
    EXPECT_EQ(html.error, "update_no_id: <html>ok</html>");
}

// 2 kg becomes 4.409 on a site that spells its unit "lbs". When the unit cannot be read or is not
// known, the create stops before the product is sent, since a number in the wrong unit would be a
// wrong weight.
TEST_F(Woo, TheSiteWeighsInItsOwnUnitReadOnceAndAnUnknownUnitSendsNothing) {
    LocalProduct p = product();
    p.weight = 2;
    p.weightUnit = "kg";
    site.setWeightUnit("lbs");
    auto c = connector();
    const PublishResult first = await(c.createProduct(p, {}));
    ASSERT_TRUE(first.success) << first.error.value_or("").toStdString();
    EXPECT_EQ(site.products().at(first.remoteId->toStdString())["weight"], "4.409");
    p.sku = "SKU-2";
    ASSERT_TRUE(await(c.createProduct(p, {})).success);
    EXPECT_EQ(
        site.requestsTo("GET", "/wp-json/wc/v3/settings/products/woocommerce_weight_unit").size(),
        1u);

    site.fault("GET /settings/products/woocommerce_weight_unit",
               {403, R"({"code":"woocommerce_rest_cannot_view","message":"Sorry, you cannot view )"
                     R"(this resource.","data":{"status":403}})"});
    p.sku = "SKU-3";
    // A new connector, because the first one has already read the unit and would not meet the
    // fault.
    const PublishResult refused = await(connector().createProduct(p, {}));
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.error, "Sorry, you cannot view this resource.");
    site.fault("GET /settings/products/woocommerce_weight_unit", {200, R"({"value":"stone"})"});
    EXPECT_EQ(await(connector().createProduct(p, {})).error, "woo_weight_unit_unknown");
    // Only the first two creates are there, so neither failed one reached the store.
    EXPECT_EQ(site.products().size(), 2u);
    // Without a weight the unit is not needed.
    p.weight = 0;
    EXPECT_TRUE(await(connector().createProduct(p, {})).success);
}

TEST_F(Woo, ALostCreateIsAdoptedFromTheSkuRefusalAndADeletedListingIsMissing) {
    // WordPress printed a notice before the JSON: the product exists, its id never came back.
    site.fault("POST /products", {.status = 201,
                                  .body = "<br />\n<b>Notice</b>: Undefined index {\"id\":",
                                  .contentType = "application/json",
                                  .times = 1,
                                  .afterHandling = true});
    auto c = connector();
    const PublishResult lost = await(c.createProduct(product(), {}));
    EXPECT_FALSE(lost.success);
    ASSERT_EQ(site.products().size(), 1u);
    // The map's key is the product's id, the one the lost answer failed to deliver.
    const std::string made = site.products().begin()->first;
    EXPECT_EQ(await(c.findBySku("SKU-1")).remoteId.toStdString(), made);
    EXPECT_EQ(await(c.findBySku("SKU-9")).state, SkuSearch::State::none);

    // Sent again as a create: the site names its product with the SKU, which is updated.
    LocalProduct again = product();
    again.title = "Denim jacket, again";
    const PublishResult adopted = await(c.createProduct(again, {}));
    ASSERT_TRUE(adopted.success) << adopted.error.value_or("").toStdString();
    EXPECT_EQ(adopted.remoteId->toStdString(), made);
    EXPECT_EQ(site.products().size(), 1u);
    EXPECT_EQ(site.products().at(made)["name"], "Denim jacket, again");

    // Ended: a draft without stock, kept in the site.
    again.remoteId = *adopted.remoteId;
    EXPECT_TRUE(await(c.endListing(again)).success);
    EXPECT_EQ(site.products().at(made)["status"], "draft");
    EXPECT_EQ(site.products().at(made)["stock_quantity"], 0);

    // Deleted in the site's admin: updating and ending it say so.
    site.removeProduct(made);
    const PublishResult gone = await(c.updateProduct(again, {}));
    EXPECT_FALSE(gone.success);
    // remoteMissing tells a listing that is gone from other failures, so a caller need not read
    // the message.
    EXPECT_TRUE(gone.remoteMissing);
    EXPECT_EQ(gone.error, "Invalid ID.");
    EXPECT_TRUE(await(c.endListing(again)).remoteMissing);
}

TEST_F(Woo, AReadOnlyKeyFailsTheTestAndARefusedVideoIsAWarning) {
    site.setKeyPermissions("read");
    // A try block instead of EXPECT_THROW, because the code has to be compared too: a fixed key, a
    // colon and the site's own message.
    try {
        await(connector().testConnection());
        ADD_FAILURE() << "a read-only key passed";
    } catch (const AppError& error) {
        EXPECT_EQ(error.code(),
                  "woo_key_read_only:The API key provided does not have write permissions.");
    }
    EXPECT_TRUE(site.products().empty());
    site.setKeyPermissions("read_write");
    EXPECT_TRUE(await(connector().testConnection()));

    // The limit is 4 bytes and the clip has 11, so the site refuses it; 4 bytes read as 0 KB in
    // its message. The product is published all the same.
    site.setUploadLimit(4);
    const QList<LocalMedia> video{{"v", "p1", "video", file("clip.mp4", "MOVIE-BYTES"), {}, 0}};
    const PublishResult r = await(connector().createProduct(product(), video));
    ASSERT_TRUE(r.success);
    const QString refusal = "video_refused: clip.mp4: This file is too big. Files must be less "
                            "than 0 KB in size.";
    EXPECT_EQ(r.warnings, QStringList{refusal});
    EXPECT_EQ(r.error, refusal);
    // Nothing was uploaded, so there is no media list with new addresses to hand back.
    EXPECT_FALSE(r.media.has_value());
}
