#include "cli/ProductsCommand.h"
#include "cli/PublishCommand.h"
#include "cli/StoresCommand.h"
#include "core/AppConfig.h"
#include "core/LogCategories.h"
#include "providers/DatabaseProviders.h"
#include "support/CliRun.h"
#include "support/FakeMarketplace.h"
#include "support/RawSqlite.h"
#include "support/TestClip.h"

#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tessivane;
using namespace tessivane::test;

namespace {

const char* kPassword = "pa55word!";

// A data folder of the test's own (as in the info test) and a marketplace the commands trust.
class PublishingCommands : public ::testing::Test {
protected:
    void SetUp() override {
        savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        AppConfig::marketplaceDefaultSite = "https://marvu.invalid";
    }
    void TearDown() override {
        qputenv("HOME", savedHome);
        AppConfig::marketplaceDefaultSite = "https://marvu.example";
    }
    QString photo(const QString& name) {
        QImage image(1280, 720, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = home.filePath(name);
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }
    CliRun addStore(const QString& url) {
        return runCli(runStoresCommand, {"add", "marvu", "--name", "Main", "--url", url, "--key",
                                         "seller@shop.example", "--secret", kPassword});
    }
    CliRun addProduct(const QStringList& extra) {
        return runCli(runProductsCommand,
                      QStringList{"add", "--sku", "SKU-7", "--title", "Denim jacket", "--price",
                                  "20", "--category", "Jackets"} +
                          extra);
    }

    QTemporaryDir home;
    QByteArray savedHome;
};

} // namespace

TEST_F(PublishingCommands, AStoreAProductAndAPublishOverHttps) {
    QTemporaryDir certs;
    ASSERT_TRUE(makeTestCertificate(certs.path()));
    FakeMarketplace market(certs.path());
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificates(certs.filePath("cert.pem"));
    QSslConfiguration::setDefaultConfiguration(trusting);

    const CliRun store = addStore(market.baseUrl());
    ASSERT_EQ(store.code, 0) << store.err;
    const QString storeId = QString::fromStdString(store.out).trimmed();
    const CliRun listed = runCli(runStoresCommand, {"list", "--json"});
    const auto stores = nlohmann::json::parse(listed.out);
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_EQ(stores[0]["label"], "Main");
    EXPECT_EQ(listed.out.find(kPassword), std::string::npos);
    EXPECT_EQ(runCli(runStoresCommand, {"test", "Main"}).out, "ok\n");

    const QString clip = home.filePath("clip.mp4");
    ASSERT_TRUE(makeTestClip(clip));
    const CliRun added = addProduct({"--photo", photo("a.jpg"), "--photo", photo("b.jpg"),
                                     "--video", clip, "--weight", "1", "--unit", "kg"});
    ASSERT_EQ(added.code, 0) << added.err;
    const QString id = QString::fromStdString(added.out).trimmed();

    const CliRun published = runCli(runPublishCommand, {"SKU-7", "--store", "Main", "--video"});
    EXPECT_EQ(published.code, 0) << published.err;
    EXPECT_EQ(published.out, "[1/1] Denim jacket\npublished 1, failed 0, skipped 0\n");
    QSslConfiguration::setDefaultConfiguration(before);

    RawSqlite db(defaultDatabasePath());
    EXPECT_EQ(db.scalar("SELECT status FROM products WHERE id = '" + id + "'").toString(),
              "published");
    const QString remoteId =
        db.scalar("SELECT remote_id FROM products WHERE id = '" + id + "'").toString();
    ASSERT_FALSE(remoteId.isEmpty());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM media WHERE remote_url LIKE 'https://%'").toInt(), 3);
    EXPECT_EQ(db.scalar("SELECT message FROM publish_log").toString(), "ok");
    const auto sent = market.products().at(remoteId.toStdString());
    EXPECT_EQ(sent["images"].size(), 2u);
    EXPECT_EQ(sent["weight"], "35.27");
    EXPECT_EQ(sent["meta_data"][0]["key"], "video_url");
    EXPECT_EQ(market.objects().size(), 3u);

    EXPECT_EQ(runCli(runStoresCommand, {"remove", storeId}).code, 0);
    EXPECT_EQ(runCli(runStoresCommand, {"list"}).out, "");
}

TEST_F(PublishingCommands, NoSecretInAnyTextWhenEverythingFails) {
    FakeMarketplace market;
    const CliRun store = addStore(market.baseUrl());
    ASSERT_EQ(store.code, 0) << store.err;
    ASSERT_EQ(addProduct({"--photo", photo("a.jpg")}).code, 0);
    const std::string token = FakeMarketplace::tokenFor("seller@shop.example");

    static QStringList diagnostics;
    QLoggingCategory::setFilterRules("tessivane.*.debug=true");
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& m) { diagnostics << m; });
    std::string everything;
    // The marketplace echoes what it got into every failure it can produce.
    const std::string echo = std::string(R"({"message":"refused token )") + token +
                             " and password " + kPassword + R"("})";
    const FakeMarketplace::Fault faults[] = {
        {500, echo}, {401, echo}, {200, "<html>" + token + "</html>", "text/html"}, {201, echo}};
    for (const auto& fault : faults) {
        for (const char* endpoint :
             {"POST /wp-json/marvu/v1/s3/presigned-url", "POST /wp-json/marvu/v1/products",
              "PUT /s3/upload", "GET /wp-json/api/flutter_user/get_currentuserinfo"}) {
            market.fault(endpoint, fault);
        }
        const CliRun run = runCli(runPublishCommand, {"SKU-7", "--store", "Main"});
        EXPECT_EQ(run.code, 1);
        const CliRun test = runCli(runStoresCommand, {"test", "Main"});
        everything += run.out + run.err + test.out + test.err;
    }
    const CliRun refused =
        runCli(runStoresCommand, {"add", "marvu", "--name", "X", "--url", "http://shop.example",
                                  "--key", "me", "--secret", kPassword});
    EXPECT_EQ(refused.code, 1);
    everything += refused.out + refused.err;
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules("tessivane.*.debug=false");

    RawSqlite db(defaultDatabasePath());
    everything +=
        db.scalar("SELECT group_concat(message, ' ') FROM publish_log").toString().toStdString();
    everything += db.scalar("SELECT last_error FROM products").toString().toStdString();
    everything += diagnostics.join('\n').toStdString();
    EXPECT_NE(everything.find("refused token [redacted]"), std::string::npos) << everything;
    EXPECT_EQ(everything.find(token), std::string::npos) << everything;
    EXPECT_EQ(everything.find(kPassword), std::string::npos) << everything;
    EXPECT_NE(refused.err.find("https://"), std::string::npos) << refused.err;
}

TEST_F(PublishingCommands, BadInputIsRefusedWithExitTwo) {
    const std::vector<std::pair<QStringList, const char*>> stores{
        {{"add", "etsy", "--name", "X"}, "usage"},
        {{"add", "marvu"}, "usage"},
        {{"test"}, "usage"},
        {{"test", "nowhere"}, "Store not found"},
    };
    for (const auto& [args, message] : stores) {
        const CliRun run = runCli(runStoresCommand, args);
        EXPECT_EQ(run.code, 2) << args.join(' ').toStdString();
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
    const std::vector<std::pair<QStringList, const char*>> products{
        {{"add", "--sku", "S"}, "required"},
        {{"add", "--sku", "S", "--title", "T", "--price", "ten"}, "a number"},
        {{"add", "--sku", "S", "--title", "T", "--price", "1", "--unit", "oz"}, "lb or kg"},
        {{"add", "--sku", "S", "--title", "T", "--price", "1", "--photo", "/no/such.jpg"},
         "cannot read"},
        {{"remove"}, "usage"},
    };
    for (const auto& [args, message] : products) {
        const CliRun run = runCli(runProductsCommand, args);
        EXPECT_EQ(run.code, 2) << args.join(' ').toStdString();
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
    EXPECT_EQ(runCli(runPublishCommand, {"SKU-1"}).code, 2);
    EXPECT_EQ(runCli(runPublishCommand, {"SKU-1", "--store", "nowhere"}).code, 2);
}
