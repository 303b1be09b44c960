#include "connectors/WooCommerceConnector.h"

#include "support/Await.h"
#include "support/FakeWooCommerce.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;
using Fault = FakeStore::Fault;
using Credentials = WooCommerceConnector::Credentials;

namespace {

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
    WooCommerceConnector connector(bool applicationPassword = true) {
        return WooCommerceConnector(
            site.baseUrl() + "/",
            Credentials{FakeWooCommerce::key, FakeWooCommerce::secret,
                        applicationPassword ? FakeWooCommerce::wpUser : "",
                        applicationPassword ? FakeWooCommerce::appPassword : ""});
    }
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

TEST(WooBody, MemberByMemberAndTheRulesThatVary) {
    LocalProduct p = product();
    p.description = QString(250, 'd');
    p.category = "Jackets";
    p.brand = "Acme";
    p.size = "M";
    p.locationCode = "A002";
    p.weight = 24;
    p.weightUnit = "oz";
    const Json body = WooCommerceConnector::_productBody(p, Json::array({{{"id", 9}}}),
                                                         QString("https://v/1.mp4"));
    EXPECT_EQ(
        body.dump(),
        R"({"name":"Denim jacket","type":"simple","status":"publish","regular_price":"15.00",)"
        R"("description":")" +
            std::string(250, 'd') + R"(","short_description":")" + std::string(200, 'd') +
            R"(","sku":"SKU-1","manage_stock":true,"stock_quantity":2,"weight":"1.500",)"
            R"("categories":[{"name":"Jackets"}],"attributes":[{"name":"Size","visible":true,)"
            R"("variation":false,"options":["M"]}],"meta_data":[{"key":"location_code",)"
            R"("value":"A002"},{"key":"brand","value":"Acme"},{"key":"tessivane_weight_unit",)"
            R"("value":"oz"},{"key":"video_url","value":"https://v/1.mp4"}],)"
            R"("images":[{"id":9}],"tags":[{"name":"Acme"}]})");

    struct Case {
        double price, msrp, weight;
        const char* unit;
        const char *regular, *sale, *sentWeight;
    };
    const Case cases[] = {
        {15, 0, 0, "lb", "15.00", nullptr, ""},
        {15, 20, 2, "kg", "20.00", "15.00", "2.000"},
        {0, 20, 1, "lb", "20.00", nullptr, "1.000"},
        {20, 10, 1, "g", "20.00", nullptr, "1.000"}, // an MSRP below the price is no regular price
    };
    for (const Case& k : cases) {
        LocalProduct q = product();
        q.price = k.price;
        q.msrp = k.msrp;
        q.weight = k.weight;
        q.weightUnit = k.unit;
        const Json b = WooCommerceConnector::_productBody(q, Json::array(), std::nullopt);
        EXPECT_EQ(b["regular_price"], k.regular) << k.price << "/" << k.msrp;
        EXPECT_EQ(b.contains("sale_price"), k.sale != nullptr) << k.price << "/" << k.msrp;
        if (k.sale) {
            EXPECT_EQ(b["sale_price"], k.sale);
        }
        EXPECT_EQ(b["weight"], k.sentWeight);
        EXPECT_EQ(b["meta_data"].back()["value"], k.unit);
        EXPECT_EQ(b["tags"], Json::array());
        EXPECT_EQ(b["categories"], Json::array());
    }
}

TEST_F(Woo, ImagesGoToTheMediaLibraryWithAnApplicationPassword) {
    EXPECT_TRUE(await(connector().testConnection()));
    EXPECT_TRUE(await(connector().testMediaUploads()));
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
    EXPECT_EQ(site.media().at("a.jpg"), std::make_pair(std::string("image/jpeg"), size_t{6}));
    EXPECT_EQ(site.media().at("clip.avi").first, "video/x-msvideo");
    EXPECT_EQ(created["meta_data"].back()["key"], "video_url");
    // The stock route was tried first, with the keys in the query.
    const auto first = site.requestsTo("POST", "/wp-json/wc/v3/products/media");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].param("consumer_key"), FakeWooCommerce::key);
    EXPECT_EQ(first[0].header("content-disposition"), "attachment; filename=\"a.jpg\"");

    // A video with a remote URL and its file at hand is not sent again; an update is a PUT.
    LocalProduct update = product();
    update.remoteId = *r.remoteId;
    const QList<LocalMedia> sent{
        {"v", "p1", "video", dir.filePath("clip.avi"), "https://v/known.avi", 0}};
    const PublishResult updated = await(c.updateProduct(update, sent));
    EXPECT_TRUE(updated.success);
    EXPECT_EQ(updated.remoteId, r.remoteId);
    EXPECT_EQ(site.products().at(r.remoteId->toStdString())["meta_data"].back()["value"],
              "https://v/known.avi");
    EXPECT_EQ(site.requestsTo("POST", "/wp-json/wp/v2/media").size(), 2u);

    // A plug-in that serves products/media takes the image directly.
    site.setProductsMedia(true);
    EXPECT_TRUE(await(connector(false).createProduct(product(), {media[0]})).success);
    EXPECT_EQ(site.requestsTo("POST", "/wp-json/wp/v2/media").size(), 2u);
}

TEST_F(Woo, ImagesTheSiteRefusesAreReportedNotHidden) {
    const QList<LocalMedia> media{{"a", "p1", "photo", file("a.jpg", "JPEG-A"), {}, 0},
                                  {"b", "p1", "tryon", file("b.jpg", "JPEG-B"), {}, 1}};
    const PublishResult r = await(connector(false).createProduct(product(), media));
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.error, "images_skipped: 2");
    ASSERT_EQ(r.warnings.size(), 2);
    EXPECT_EQ(r.warnings[0],
              "a.jpg not uploaded: Sorry, you are not allowed to create posts as this user.");
    EXPECT_EQ(site.products().at(r.remoteId->toStdString())["images"], Json::array());
}

TEST_F(Woo, MalformedAnswersOfCreateAndTest) {
    QTcpServer resetting;
    ASSERT_TRUE(resetting.listen(QHostAddress::LocalHost));
    QObject::connect(&resetting, &QTcpServer::newConnection,
                     [&] { resetting.nextPendingConnection()->abort(); });
    struct Case {
        Fault fault;
        const char* result;
    };
    const Case cases[] = {
        {{400,
          R"({"code":"woocommerce_rest_product_invalid_id","message":"Invalid or duplicated SKU."})"},
         "Invalid or duplicated SKU."},
        {{500, "<html>Fatal error</html>", "text/html"}, "HTTP 500"},
        {{201, ""}, "ok without id"},
        {{201, "[1]"}, "ok without id"},
        {{201, R"({"id":"77"})"}, "ok"},
        {{200, std::string(33 * 1024 * 1024, 'x'), "application/octet-stream"},
         "response_too_large"},
    };
    for (const Case& k : cases) {
        site.fault("POST /products", k.fault);
        const PublishResult r = await(connector().createProduct(product(), {}));
        const std::string seen =
            r.success ? (r.remoteId ? "ok" : "ok without id") : r.error.value_or("").toStdString();
        EXPECT_EQ(seen, k.result) << k.fault.body.substr(0, 40);
    }
    WooCommerceConnector wrong(site.baseUrl(), Credentials{"ck_wrong_key", "cs_wrong_secret"});
    EXPECT_THROW(await(wrong.testConnection()), HttpError);
    WooCommerceConnector reset(QStringLiteral("http://127.0.0.1:%1").arg(resetting.serverPort()),
                               Credentials{FakeWooCommerce::key, FakeWooCommerce::secret});
    EXPECT_THROW(await(reset.testConnection()), HttpError);
    EXPECT_FALSE(await(reset.createProduct(product(), {})).success);
    const QList<LocalMedia> unreadable{{"a", "p1", "photo", dir.path(), {}, 0}};
    const PublishResult r = await(connector().createProduct(product(), unreadable));
    EXPECT_FALSE(r.success); // a local file that cannot be read ends the publish
}
