/*
 * Runs the connector over HTTP against a fake marketplace that records requests and stores
 * products, uploads and brands. Tests look at both ends: the result the connector returns, and
 * what the marketplace received. A fault replaces the answer of one route and stays in force until
 * another is set for that route. Publishing reports failures in its result, look-ups turn them
 * into "none", and signing in throws, which is why failureOf() exists.
 */
#include "connectors/MarvuConnector.h"

#include "connectors/MarvuCatalog.h"
#include "core/AppError.h"
#include "support/Await.h"
#include "support/DroppingServer.h"
#include "support/FakeMarketplace.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;
using Fault = FakeMarketplace::Fault;

namespace {

class Marvu : public ::testing::Test {
protected:
    // The added slash checks that a base URL ending in one still gives the right paths. Without a
    // token the connector has to sign in by itself before its first authenticated request.
    MarvuConnector connector(std::optional<QString> token = std::nullopt) {
        return MarvuConnector(market.baseUrl() + "/", "seller@shop.example", "pa55word!", token);
    }
    // The bytes are flushed when f is destroyed on return, so the file is complete before the
    // caller uses its path.
    QString file(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    static LocalMedia media(const QString& id, const QString& type, const QString& path,
                            const QString& url = {}, qint64 order = 0) {
        return {id, "p1", type, path, url, order};
    }
    // The spaces around the SKU and the description are deliberate: the body must carry them
    // trimmed. The unit of weight keeps its default, which counts as pounds, so 2 is sent as 32.00
    // ounces.
    static LocalProduct product() {
        LocalProduct p;
        p.id = "p1";
        p.sku = " SKU-1 ";
        p.title = "Denim jacket";
        p.description = " Warm ";
        p.price = 20;
        p.weight = 2;
        p.stock = 3;
        p.createdAt = p.updatedAt = 1;
        return p;
    }
    // The code of the AppError `task` fails with.
    template <typename T> QString failureOf(QCoro::Task<T>&& task) {
        try {
            await(std::move(task));
        } catch (const AppError& e) {
            return e.code();
        } catch (const std::exception& e) {
            return QString("other: ") + e.what();
        }
        return "succeeded";
    }

    FakeMarketplace market;
    QTemporaryDir dir;
};

} // namespace

TEST_F(Marvu, SignInChecksTheSellersRoles) {
    auto c = connector();
    EXPECT_EQ(await(c.session().login("seller@shop.example", "pa55word!")),
              QString::fromStdString(FakeMarketplace::tokenFor("seller@shop.example")));
    const auto request = market.requestsTo("POST", "/wp-json/api/flutter_user/").back();
    EXPECT_EQ(request.query.find("insecure")->second, "cool");
    // Compared as text, so the order of the members counts too.
    EXPECT_EQ(request.body, R"({"username":"seller@shop.example","password":"pa55word!"})");

    market.setCapabilities(std::vector<std::string>{"customer", "read"});
    // The password is right here; the sign-in fails because neither role is a vendor's.
    EXPECT_EQ(failureOf(c.session().login("seller@shop.example", "pa55word!")), "not_vendor");
    market.setCapabilities(std::vector<std::string>{"wcfm_vendor"});
    EXPECT_NO_THROW(await(c.session().login("seller@shop.example", "pa55word!")));
    EXPECT_EQ(failureOf(c.session().login("seller@shop.example", "wrong")),
              "Invalid username or password");

    // Only what is present is checked: an answer without status passes if it has a cookie, while
    // an empty cookie or a status other than "ok" fails. A body that is not a JSON object is
    // invalid even with HTTP 200.
    const std::pair<Fault, QString> answers[] = {
        {{200, R"({"cookie":"c1"})"}, "succeeded"}, // no status, no user: accepted
        {{200, R"({"status":"ok","cookie":""})"}, "login_no_cookie"},
        {{200, R"({"status":"fail"})"}, "login_failed"},
        {{200, "<html>maintenance</html>", "text/html"}, "login_invalid_response"},
        {{200, ""}, "login_invalid_response"},
        {{200, "[1,2]"}, "login_invalid_response"},
    };
    for (const auto& [fault, expected] : answers) {
        market.fault("POST /wp-json/api/flutter_user/generate_auth_cookie/", fault);
        EXPECT_EQ(failureOf(c.session().login("seller@shop.example", "pa55word!")), expected)
            << fault.body;
    }
}

TEST_F(Marvu, TheProductBodyMemberByMember) {
    market.categories = R"([{"id":3,"name":"Jackets","parent":0},
                            {"id":"9","name":"Tops &amp; Tees","parent":0},
                            {"id":12,"name":"denim","parent":3}])"_json;
    market.addBrand(5, "Levi&amp;s");
    auto c = connector(QString::fromStdString(FakeMarketplace::tokenFor("seller@shop.example")));

    LocalProduct p = product();
    p.locationCode = "A002";
    // The marketplace has no "Clothing", yet the path resolves to 12, "denim" under "Jackets", and
    // not to 3, although "Jackets" matches exactly. The last name of the path decides.
    p.category = "Clothing > Jackets > Denim";
    p.brand = "levi&s";
    p.size = "M";
    p.color = "Blue";
    // Of these four, one image is left: m2 repeats the URL of m1, and m3 points to a file that
    // does not exist and is dropped without an error. The video goes into meta_data, not images.
    const QList<LocalMedia> sent{media("m1", "photo", "", "https://cdn/1.jpg"),
                                 media("m2", "tryon", "", "https://cdn/1.jpg"),
                                 media("m3", "photo", dir.filePath("gone.jpg")),
                                 media("m4", "video", "", "https://cdn/v.mp4")};
    const Json body = await(c.buildProductBody(p, sent));
    // The dump keeps the order in which members were added, so this pins the order as well as the
    // values.
    EXPECT_EQ(
        body.dump(),
        R"({"name":"Denim jacket","weight":"32.00","regular_price":"20.00",)"
        R"("sale_price":"20.00","status":"draft","images":[{"src":"https://cdn/1.jpg"}],)"
        R"("meta_data":[{"key":"location_code","value":"A002"},)"
        R"({"key":"video_url","value":"https://cdn/v.mp4"}],"sku":"SKU-1",)"
        R"("short_description":"Warm","categories":[12],"brand":5,)"
        R"("attributes":[{"name":"Size","options":["M"]},{"name":"Color","options":["Blue"]}],)"
        R"("stock_quantity":3})");

    struct Case {
        double weight;
        const char* unit;
        double price, msrp;
        qint64 stock;
        const char *ounces, *regular, *sale;
        int stockSent;
    };
    // Weights become ounces with two decimals: 500 g / 28.3495 is 17.64. A price of 0 falls back
    // to the MSRP, so 0 and 30 give 30.00 twice. A stock of 0 is sent as 1.
    const Case cases[] = {
        {2, "lb", 20, 0, 0, "32.00", "20.00", "20.00", 1},
        {500, "g", 20, 30, 2, "17.64", "30.00", "20.00", 2},
        {1, "kg", 0, 0, 1, "35.27", "0.00", "0.00", 1},
        {8, "oz", 0, 30, 1, "8.00", "30.00", "30.00", 1},
        // An MSRP below the price never becomes a regular price under the sale price.
        {8, "oz", 20, 10, 1, "8.00", "20.00", "20.00", 1},
    };
    for (const Case& k : cases) {
        LocalProduct q = product();
        q.weight = k.weight;
        q.weightUnit = k.unit;
        q.price = k.price;
        q.msrp = k.msrp;
        q.stock = k.stock;
        const Json b = await(c.buildProductBody(q, {}));
        EXPECT_EQ(b["weight"], k.ounces) << k.unit;
        EXPECT_EQ(b["regular_price"], k.regular) << k.price << "/" << k.msrp;
        EXPECT_EQ(b["sale_price"], k.sale) << k.price << "/" << k.msrp;
        EXPECT_EQ(b["stock_quantity"], k.stockSent);
        // With no category the member is left out, whereas images is sent even when empty.
        EXPECT_FALSE(b.contains("categories"));
        EXPECT_EQ(b["images"], Json::array());
    }

    // Case is ignored only in the second pass; an unknown brand is created.
    p.category = "JACKETS";
    p.brand = "Acme";
    const Json second = await(c.buildProductBody(p, {}));
    EXPECT_EQ(second["categories"], Json::array({3}));
    // The fake appends a created brand at the end, so the id sent must be the one it has just
    // given out.
    EXPECT_EQ(second["brand"], market.brands().back()["id"]);
    EXPECT_EQ(market.brands().back()["name"], "Acme");
}

TEST_F(Marvu, CreateUploadsTheMediaAndUpdateSendsTheChanges) {
    auto c = connector();
    // The capitals in "clip.MOV" check that the file type is found whatever the case of the
    // extension.
    const QList<LocalMedia> sent{media("m1", "photo", file("a.jpg", "JPEG-A"), {}, 0),
                                 media("m2", "video", file("clip.MOV", "MOVIE"), {}, 1)};
    const PublishResult created = await(c.createProduct(product(), sent));
    ASSERT_TRUE(created.success) << created.error.value_or("").toStdString();
    ASSERT_TRUE(created.media.has_value());
    // The returned media keep the order of the input, so index 0 is the photo and 1 the video.
    const QString photoUrl = created.media->at(0).remoteUrl;
    const QString videoUrl = created.media->at(1).remoteUrl;
    const auto objects = market.objects();
    EXPECT_EQ(objects.at(photoUrl.toStdString()),
              std::make_pair(std::string("image/jpeg"), std::string("JPEG-A")));
    EXPECT_EQ(objects.at(videoUrl.toStdString()).first, "video/quicktime");
    const auto presign = market.requestsTo("POST", "/wp-json/marvu/v1/s3/presigned-url");
    EXPECT_EQ(presign[0].json(),
              nlohmann::json::parse(R"({"filename":"a.jpg","filetype":"image/jpeg"})"));
    // No token was given to this connector, so the cookie shows that it signed in before asking
    // for an upload address.
    EXPECT_EQ(presign[0].header("user-cookie"), FakeMarketplace::tokenFor("seller@shop.example"));
    const auto stored = market.products().at(created.remoteId->toStdString());
    EXPECT_EQ(stored["images"][0]["src"], photoUrl.toStdString());
    EXPECT_EQ(stored["meta_data"][0]["value"], videoUrl.toStdString());

    LocalProduct update = product();
    update.remoteId = *created.remoteId;
    update.title = "Denim jacket, blue";
    // Passes the media that create returned, not the original list: these carry remote URLs, so
    // nothing has to be uploaded a second time.
    const PublishResult updated = await(c.updateProduct(update, *created.media));
    EXPECT_TRUE(updated.success);
    EXPECT_EQ(updated.remoteId, created.remoteId);
    EXPECT_EQ(market.products().at(created.remoteId->toStdString())["name"], "Denim jacket, blue");
    EXPECT_EQ(market.requestsTo("POST", "/wp-json/marvu/v1/s3/").size(), 2u); // nothing again

    // Without a remote id an update creates.
    EXPECT_TRUE(await(c.updateProduct(product(), {})).success);
    EXPECT_EQ(market.products().size(), 2u);

    // A category the marketplace does not have: listed without it, and said.
    LocalProduct unknown = product();
    unknown.category = "Spacesuits";
    const PublishResult listed = await(c.createProduct(unknown, {}));
    EXPECT_TRUE(listed.success);
    // error is set although success is true, so callers must go by success and treat this text as
    // a warning.
    EXPECT_EQ(listed.error, "category_not_found: Spacesuits");
    EXPECT_EQ(listed.warnings, QStringList{"category_not_found: Spacesuits"});
    EXPECT_FALSE(market.products().at(listed.remoteId->toStdString()).contains("categories"));
}

TEST_F(Marvu, MalformedAnswersGiveTheDocumentedResults) {
    DroppingServer resetting;
    ASSERT_TRUE(resetting.isListening());
    const std::string huge = R"({"message":")" + std::string(33 * 1024 * 1024, 'x') + R"("})";
    // The 6 characters of "<html>" and 1018 of "m" make the 1024 that are kept after the prefix.
    // The string must outlive the table below, which holds a pointer into it.
    const std::string cut = "create_no_id: <html>" + std::string(1018, 'm');
    struct Case {
        Fault fault;
        const char* createError; // what createProduct reports
    };
    // The server's own message is reported if there is one, otherwise the HTTP status. An object
    // with id members counts as created even when they are null or a list, but an array that
    // merely contains the text "id" does not.
    const Case cases[] = {
        {{500, R"({"code":"db","message":"Database offline"})"}, "Database offline"},
        {{502, "<html>Bad gateway</html>", "text/html"}, "HTTP 502"},
        {{201, ""}, "create_no_id: "},
        {{201, R"({"id":null,"product_id":[1]})"}, "succeeded"},
        {{201, R"(["id"])"}, "create_no_id: [\"id\"]"},
        // What the operator reads of an unexpected answer is cut to 1 KiB.
        {{200, "<html>" + std::string(4000, 'm') + "</html>", "text/html"}, cut.c_str()},
        // Sent as it is: a compressed body that inflates this far is refused by Qt itself.
        {{200, huge, "application/octet-stream"}, "response_too_large"},
    };
    for (const Case& k : cases) {
        market.fault("POST /wp-json/marvu/v1/products", k.fault);
        auto c = connector();
        const PublishResult r = await(c.createProduct(product(), {}));
        EXPECT_EQ(r.success ? QString("succeeded") : *r.error, k.createError)
            << k.fault.body.substr(0, 40);
        // The fault answered in place of the marketplace, so no product was stored, not even where
        // create reports success.
        EXPECT_FALSE(await(c.catalog().fetchProductBySku("SKU-1")).has_value());
    }

    // Look-ups: answers below 500 are read, everything else is "none".
    market.addProduct("SKU-9", {{"name", "Known"}});
    auto c = connector();
    EXPECT_EQ((*await(c.catalog().fetchProductBySku("SKU-9")))["name"], "Known");
    // The 404 has a name in its body and still counts as no product.
    for (const Fault& f : {Fault{500, R"({"message":"down"})"}, Fault{200, "<html/>", "text/html"},
                           Fault{200, "[]"}, Fault{404, R"({"name":"x"})"}}) {
        market.fault("GET /wp-json/marvu/v1/products/by-sku", f);
        EXPECT_FALSE(await(c.catalog().fetchProductBySku("SKU-9")).has_value()) << f.body;
    }

    // A connection reset, and a network that is down altogether.
    MarvuConnector reset(resetting.baseUrl(), "u", "p", std::nullopt);
    // The same lost connection shows up differently: create and the connection test return false,
    // while login lets the exception through.
    EXPECT_FALSE(await(reset.createProduct(product(), {})).success);
    EXPECT_FALSE(await(reset.testConnection()));
    // Compares just the prefix, since the rest is the wording of the network error.
    EXPECT_EQ(failureOf(reset.session().login("u", "p")).left(6), "other:");
    // With no answer to go by, the first candidate is returned unconfirmed, built from the trimmed
    // SKU.
    EXPECT_EQ(await(reset.catalog().nextAvailableSkuRemote(" SKU-1 ")), "SKU-1-1");
}

TEST_F(Marvu, ASkuSeriesAndTheConnectionTest) {
    market.addProduct("SKU-1-1", {{"name", "taken"}});
    market.addProduct("SKU-1-2", {{"name", "taken"}});
    auto c = connector();
    // Candidates are tried in turn: SKU-1-1 and SKU-1-2 exist, so the third is free. A blank SKU
    // has no series and comes back unchanged.
    EXPECT_EQ(await(c.catalog().nextAvailableSkuRemote("SKU-1")), "SKU-1-3");
    EXPECT_EQ(await(c.catalog().nextAvailableSkuRemote("  ")), "  ");
    // A refused token or an error object names no product: the walk ends at once instead of
    // counting every number as taken.
    for (const Fault& refusal :
         {Fault{401, R"({"code":"rest_forbidden","message":"Expired","data":{"status":401}})"},
          Fault{200, R"({"code":"rest_error","message":"Try later"})"}}) {
        market.fault("GET /wp-json/marvu/v1/products/by-sku", refusal);
        const size_t before = market.requestsTo("GET", "/wp-json/marvu/v1/products/by-sku").size();
        // SKU-1-1 is in fact taken, so this result is a proposal and no proof. lookUpSku() tells
        // the cases apart: a refused request is "failed", not "free".
        EXPECT_EQ(await(c.catalog().nextAvailableSkuRemote("SKU-1")), "SKU-1-1");
        EXPECT_EQ(market.requestsTo("GET", "/wp-json/marvu/v1/products/by-sku").size(), before + 1);
        EXPECT_EQ(await(c.catalog().lookUpSku("SKU-1-1")).state,
                  MarvuCatalogClient::SkuLookup::failed);
        EXPECT_FALSE(await(c.catalog().fetchProductBySku("SKU-1-1")).has_value());
    }
    market.fault("GET /wp-json/marvu/v1/products/by-sku",
                 {404, R"({"code":"not_found","message":"No"})"});
    // A 404 is the answer that means free. The plus sign has to be percent-encoded in the query,
    // because a bare "+" would arrive as a space.
    EXPECT_EQ(await(c.catalog().lookUpSku("A+B")).state, MarvuCatalogClient::SkuLookup::free);
    EXPECT_EQ(market.requestsTo("GET", "/wp-json/marvu/v1/products/by-sku").back().param("sku"),
              "A+B");
    EXPECT_TRUE(await(c.testConnection()));
    // The password is right, but a token that was handed in is used as it is: the test fails
    // instead of signing in again.
    EXPECT_FALSE(await(connector(QString("stale-token")).testConnection()));
    MarvuConnector stranger(market.baseUrl(), "seller@shop.example", "wrong", std::nullopt);
    EXPECT_FALSE(await(stranger.testConnection()));
}

TEST_F(Marvu, CatalogueNamesAreDecoded) {
    market.colors = R"([{"name":"Black &amp; White"},{"name":""},{"id":3},"x"])"_json;
    market.sizes = R"({"not":"a list"})"_json;
    auto c = connector();
    // Empty names, entries without a name and entries that are not objects are skipped.
    EXPECT_EQ(await(c.catalog().fetchColorNames()), QStringList{"Black & White"});
    // An object where a list is expected gives no names and does not throw.
    EXPECT_TRUE(await(c.catalog().fetchSizeNames()).isEmpty());
    // Text escaped twice is decoded fully: "&amp;lt;" first becomes "&lt;" and then "<".
    EXPECT_EQ(marvu_catalog::decodeEntities("a &amp;lt; b &gt; c"), "a < b > c");
}
