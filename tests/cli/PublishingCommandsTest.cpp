/*
 * Drives the stores, products, publish and listings commands in process against fake shops, with a
 * catalogue in a temporary home. A typical test adds a store, adds a product and publishes it,
 * then compares three things: what the command printed, what the catalogue's tables hold and what
 * the fake shop received. State passes from one command to the next through the catalogue, so the
 * order of the calls matters. Faults planted on a fake's endpoints make a shop fail, throttle or
 * echo credentials. Most helpers hand back the CliRun unchecked, and the test decides which exit
 * code it expects.
 */
#include "cli/ListingsCommand.h"
#include "cli/ProductsCommand.h"
#include "cli/PublishCommand.h"
#include "cli/StoresCommand.h"
#include "core/AppConfig.h"
#include "core/Json.h"
#include "core/LogCategories.h"
#include "providers/DatabaseProviders.h"
#include "support/CliRun.h"
#include "support/FakeMarketplace.h"
#include "support/FakeShopify.h"
#include "support/FakeWooCommerce.h"
#include "support/RawSqlite.h"
#include "support/TemporaryHome.h"
#include "support/TestClip.h"
#include "support/TrustedCertificate.h"

#include <QFile>
#include <QImage>
#include <QLoggingCategory>

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// Given to the marketplace store as its secret and later searched for in the collected output, so
// both sides must use this one constant.
const char* kPassword = "pa55word!";

// One store of each platform; the command line knows them as "Shop", "Woo" and "Main".
struct EveryPlatform {
    // Must stay the first member: members are initialised in the order they are declared, and the
    // next one already asks the certificate for its folder.
    const TrustedCertificate certificate;
    FakeShopify shop{certificate.folder()};
    FakeWooCommerce site;
    FakeMarketplace market;

    // Each store's create answers `fault`.
    void faultCreates(const FakeStore::Fault& fault) {
        // The endpoint keys differ in form. Those for Shopify and WooCommerce leave out the API
        // prefix, while the marketplace's spells out the whole path; compare the full paths
        // counted in the rate limit test.
        shop.fault("POST /products.json", fault);
        site.fault("POST /products", fault);
        market.fault("POST /wp-json/marvu/v1/products", fault);
    }
};

// A data folder of the test's own (as in the info test) and a marketplace the commands trust.
class PublishingCommands : public ::testing::Test {
protected:
    // The default site is shared by the whole process, so TearDown has to set it back for tests
    // that run later. The .invalid domain is reserved and never resolves, so a command that used
    // the default instead of its --url could not reach a host.
    void SetUp() override { AppConfig::marketplaceDefaultSite = "https://marvu.invalid"; }
    void TearDown() override { AppConfig::marketplaceDefaultSite = "https://marvu.example"; }
    // Writes a real JPEG of one colour into the test's home and returns its path. A failed save is
    // recorded as a test failure, but the path is still returned.
    QString photo(const QString& name) {
        QImage image(1280, 720, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = home.filePath(name);
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }
    // A clip to publish: ffmpeg's test clip, or where ffmpeg is missing (a Windows test run)
    // bytes under an MP4 name, which are kept and uploaded as they are.
    QString videoClip() {
        const QString path = home.filePath("clip.mp4");
        if (!makeTestClip(path)) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'v'));
        }
        return path;
    }
    CliRun addStore(const QString& url) {
        return runCli(runStoresCommand, {"add", "marvu", "--name", "Main", "--url", url, "--key",
                                         "seller@shop.example", "--secret", kPassword});
    }
    // The extra arguments go after the fixed ones. Title, price and category are the same for
    // every product made here, and several tests look for "Denim jacket" in the output, so a
    // change of title has to be made there too.
    CliRun addProduct(const QStringList& extra, const QString& sku = "SKU-7") {
        return runCli(runProductsCommand,
                      QStringList{"add", "--sku", sku, "--title", "Denim jacket", "--price", "20",
                                  "--category", "Jackets"} +
                          extra);
    }
    CliRun addShop(const FakeShopify& shop) {
        return runCli(runStoresCommand, {"add", "shopify", "--name", "Shop", "--url",
                                         shop.baseUrl(), "--secret", FakeShopify::token});
    }
    // With applicationPassword false the store is still added, but without the WordPress login
    // that media uploads need. The end-to-end test uses both forms.
    CliRun addWoo(const FakeWooCommerce& site, bool applicationPassword) {
        QStringList args{"add",      "woocommerce",          "--name", "Woo",
                         "--url",    site.baseUrl(),         "--key",  FakeWooCommerce::key,
                         "--secret", FakeWooCommerce::secret};
        if (applicationPassword) {
            args << "--wp-user" << FakeWooCommerce::wpUser << "--wp-app-password"
                 << FakeWooCommerce::appPassword;
        }
        return runCli(runStoresCommand, args);
    }
    // A new product with a photo, published to `store`.
    CliRun publishNew(const QString& sku, const char* store) {
        // EXPECT and not ASSERT, because a fatal googletest assertion returns without a value and
        // so compiles only in functions that return void. If adding the product fails, the publish
        // still runs and its result is returned.
        EXPECT_EQ(addProduct({"--photo", photo("a.jpg")}, sku).code, 0);
        return runCli(runPublishCommand, {sku, "--store", store});
    }
    // The stores get the names Shop, Woo and Main, which the tests then pass to --store. A fatal
    // assertion in here ends this helper, not the test that called it.
    void addEveryStore(const EveryPlatform& stores) {
        ASSERT_EQ(addShop(stores.shop).code, 0);
        ASSERT_EQ(addWoo(stores.site, true).code, 0);
        ASSERT_EQ(addStore(stores.market.baseUrl()).code, 0);
    }
    // Opens the catalogue anew for every read, so the value is what the last command left in the
    // file and not something cached from before.
    QString row(const QString& sku, const char* column) {
        return RawSqlite(defaultDatabasePath())
            .scalar(QString("SELECT %1 FROM products WHERE sku = '%2'").arg(column, sku))
            .toString();
    }

    // New for each test, which is why tests can reuse the same SKUs and store names without
    // meeting each other's rows.
    TemporaryHome home;
};

} // namespace

TEST_F(PublishingCommands, AStoreAProductAndAPublishOverHttps) {
    // Declared before the fake marketplace, which is given its folder, and therefore destroyed
    // after it.
    const TrustedCertificate certificate;
    ASSERT_TRUE(certificate.valid());
    FakeMarketplace market(certificate.folder());
    // The category carries the same name that addProduct gives its products.
    market.categories = R"([{"id":3,"name":"Jackets","parent":0}])"_json;

    const CliRun store = addStore(market.baseUrl());
    ASSERT_EQ(store.code, 0) << store.err;
    // A successful add prints the new store's id and a line end on standard output. The id is kept
    // for the removal at the end, while the steps between use the name.
    const QString storeId = QString::fromStdString(store.out).trimmed();
    const CliRun listed = runCli(runStoresCommand, {"list", "--json"});
    const auto stores = nlohmann::json::parse(listed.out);
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_EQ(stores[0]["label"], "Main");
    EXPECT_EQ(listed.out.find(kPassword), std::string::npos);
    EXPECT_EQ(runCli(runStoresCommand, {"test", "Main"}).out, "ok\n");

    const QString clip = videoClip();
    const CliRun added = addProduct({"--photo", photo("a.jpg"), "--photo", photo("b.jpg"),
                                     "--video", clip, "--weight", "1", "--unit", "kg"});
    ASSERT_EQ(added.code, 0) << added.err;
    const QString id = QString::fromStdString(added.out).trimmed();

    const CliRun published = runCli(runPublishCommand, {"SKU-7", "--store", "Main", "--video"});
    EXPECT_EQ(published.code, 0) << published.err;
    // The 39 characters are the progress line, 18 and its line end, followed by "Denim jacket: "
    // with 14 and "Main: " with 6. The remote id comes later in the line and varies, so the
    // comparison stops before it.
    EXPECT_EQ(published.out.substr(0, 39), "[1/1] Denim jacket\nDenim jacket: Main: ");
    EXPECT_NE(published.out.find("listed (id "), std::string::npos) << published.out;
    // Searching backwards from the second last character skips the final line end and finds the
    // one before it. What follows is the last line, so the summary must close the output.
    EXPECT_EQ(published.out.substr(published.out.rfind('\n', published.out.size() - 2)),
              "\npublished 1, failed 0, skipped 0\n");

    RawSqlite db(defaultDatabasePath());
    EXPECT_EQ(db.scalar("SELECT status FROM products WHERE id = '" + id + "'").toString(),
              "published");
    const QString remoteId =
        db.scalar("SELECT remote_id FROM products WHERE id = '" + id + "'").toString();
    ASSERT_FALSE(remoteId.isEmpty());
    // Two photos and one clip make three media rows, and each must have kept the https address it
    // was uploaded to.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM media WHERE remote_url LIKE 'https://%'").toInt(), 3);
    EXPECT_EQ(db.scalar("SELECT message FROM publish_log").toString(), "ok");
    const auto sent = market.products().at(remoteId.toStdString());
    // Two images for three uploaded files: the clip is not among them but goes out as the
    // video_url metadata entry.
    EXPECT_EQ(sent["images"].size(), 2u);
    // The product was added with 1 kg. 1000 g / 28.3495 g is 35.27, so the listing carries the
    // weight in ounces, as text with two decimals.
    EXPECT_EQ(sent["weight"], "35.27");
    EXPECT_EQ(sent["meta_data"][0]["key"], "video_url");
    EXPECT_EQ(market.objects().size(), 3u);

    // Removes by id where the steps above used the name; the empty list afterwards shows that the
    // id found the store.
    EXPECT_EQ(runCli(runStoresCommand, {"remove", storeId}).code, 0);
    EXPECT_EQ(runCli(runStoresCommand, {"list"}).out, "");
}

// Makes the marketplace repeat the token and the password in its failures, gathers the text from
// the commands, the log and the catalogue in one string, and searches that string for both
// secrets.
TEST_F(PublishingCommands, NoSecretInAnyTextWhenEverythingFails) {
    FakeMarketplace market;
    const CliRun store = addStore(market.baseUrl());
    ASSERT_EQ(store.code, 0) << store.err;
    ASSERT_EQ(addProduct({"--photo", photo("a.jpg")}).code, 0);
    const std::string token = FakeMarketplace::tokenFor("seller@shop.example");

    // Static because the message handler is a plain function pointer: the lambda can't capture
    // anything, so it can reach only variables that need no capture.
    static QStringList diagnostics;
    QLoggingCategory::setFilterRules("tessivane.*.debug=true");
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& m) { diagnostics << m; });
    std::string everything;
    // The marketplace echoes what it got into every failure it can produce.
    const std::string echo = std::string(R"({"message":"refused token )") + token +
                             " and password " + kPassword + R"("})";
    // Two answers fail by their status. The other two claim success, but one is an HTML page and
    // the other is JSON without a listing id, so the publish must fail on the body.
    const FakeMarketplace::Fault faults[] = {
        {500, echo}, {401, echo}, {200, "<html>" + token + "</html>", "text/html"}, {201, echo}};
    for (const auto& fault : faults) {
        // The same fault is planted on four endpoints, so the commands meet it at whichever of
        // these requests they make first.
        for (const char* endpoint :
             {"POST /wp-json/marvu/v1/s3/presigned-url", "POST /wp-json/marvu/v1/products",
              "PUT /s3/upload", "GET /wp-json/api/flutter_user/get_currentuserinfo"}) {
            market.fault(endpoint, fault);
        }
        const CliRun run = runCli(runPublishCommand, {"SKU-7", "--store", "Main"});
        EXPECT_EQ(run.code, 1);
        // The exit code is left unchecked, as this run matters only for the text it adds to the
        // search.
        const CliRun test = runCli(runStoresCommand, {"test", "Main"});
        everything += run.out + run.err + test.out + test.err;
    }
    // A store address with plain http is refused with exit 1, and the message must point to https.
    // Its text joins the search because the password was among the arguments.
    const CliRun refused =
        runCli(runStoresCommand, {"add", "marvu", "--name", "X", "--url", "http://shop.example",
                                  "--key", "me", "--secret", kPassword});
    EXPECT_EQ(refused.code, 1);
    everything += refused.out + refused.err;
    // The handler goes back before the checks, so diagnostics no longer grows while it is read and
    // later tests log as before.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules("tessivane.*.debug=false");

    RawSqlite db(defaultDatabasePath());
    // scalar gives back a single value, so group_concat folds the messages of all log rows into
    // one text.
    everything +=
        db.scalar("SELECT group_concat(message, ' ') FROM publish_log").toString().toStdString();
    everything += db.scalar("SELECT last_error FROM products").toString().toStdString();
    everything += diagnostics.join('\n').toStdString();
    // Proves that the echoed text really arrived and was masked. Without this check, the two
    // searches after it would also pass on an empty string.
    EXPECT_NE(everything.find("refused token [redacted]"), std::string::npos) << everything;
    EXPECT_EQ(everything.find(token), std::string::npos) << everything;
    EXPECT_EQ(everything.find(kPassword), std::string::npos) << everything;
    EXPECT_NE(refused.err.find("https://"), std::string::npos) << refused.err;
}

TEST_F(PublishingCommands, BadInputIsRefusedWithExitTwo) {
    // Each case pairs the arguments with a piece of the message expected on standard error. A
    // well-formed command naming an unknown store gets exit 2 just like a malformed one.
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
    // The cases with a bad price, unit or photo fill in the required options, so that the refusal
    // comes from the one value under test.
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

    // A price is what was typed, or refused naming the option.
    for (const char* price : {"", "abc", "0", "-3", "1e400", "nan", "24.5019.00"}) {
        // Some of these get past a simple number check: "nan" is a valid floating point text,
        // 1e400 lies beyond the largest double of about 1.8e308, and 0 and -3 are numbers but no
        // prices. The SKU in the message shows nothing of this, so the failing price is printed.
        const CliRun run =
            runCli(runProductsCommand, {"add", "--sku", "P", "--title", "Tee", "--price", price});
        EXPECT_EQ(run.code, 2) << price;
        EXPECT_NE(run.err.find("--price: "), std::string::npos) << price << run.err;
    }
    EXPECT_NE(runCli(runProductsCommand,
                     {"add", "--sku", "P", "--title", "Tee", "--price", "5", "--stock", "two"})
                  .err.find("--stock: Stock Qty must be a whole number"),
              std::string::npos);
    // A comma counts as the decimal mark: "12,5" is stored as 12.5, neither refused nor read as
    // 125.
    ASSERT_EQ(
        runCli(runProductsCommand, {"add", "--sku", "P", "--title", "Tee", "--price", "12,5"}).code,
        0);
    const CliRun shown = runCli(runProductsCommand, {"show", "P", "--json"});
    EXPECT_EQ(parseJson(QByteArray::fromStdString(shown.out))["price"], 12.5) << shown.out;
}

TEST_F(PublishingCommands, ShopifyAndWooCommerceEndToEnd) {
    const TrustedCertificate certificate;
    ASSERT_TRUE(certificate.valid());
    FakeShopify shop(certificate.folder());
    FakeWooCommerce site;
    const CliRun shopify = addShop(shop);
    ASSERT_EQ(shopify.code, 0) << shopify.err;
    const CliRun woo = addWoo(site, true);
    ASSERT_EQ(woo.code, 0) << woo.err;
    // The note about uploads goes to standard error even on success, which leaves standard output
    // with the id alone for the code below to read.
    EXPECT_EQ(woo.err, "Store saved; photos and videos will upload\n");
    // Adds a second store under the name Woo, this time without the application password. From
    // here on the name fits two stores, so the publishes below pick theirs by id.
    const CliRun wooWithout = addWoo(site, false);
    EXPECT_EQ(wooWithout.err, "Store saved; photos and videos need a WordPress user and "
                              "application password to upload\n");

    const QString clip = videoClip();
    ASSERT_EQ(addProduct({"--photo", photo("a.jpg"), "--video", clip}, "SKU-S").code, 0);
    ASSERT_EQ(addProduct({"--photo", photo("b.jpg"), "--video", clip}, "SKU-W").code, 0);
    const CliRun toShop = runCli(runPublishCommand, {"SKU-S", "--store", "Shop", "--video"});
    EXPECT_EQ(toShop.code, 0) << toShop.err;
    const QString wooId = QString::fromStdString(woo.out).trimmed();
    const CliRun toWoo = runCli(runPublishCommand, {"SKU-W", "--store", wooId, "--video"});
    EXPECT_EQ(toWoo.code, 0) << toWoo.err;

    EXPECT_EQ(row("SKU-S", "status"), "published");
    // The fake keeps its products by id, so a count of 1 shows that the remote id saved in the
    // catalogue is one the shop really gave out.
    EXPECT_EQ(shop.products().count(row("SKU-S", "remote_id").toStdString()), 1u);
    EXPECT_EQ(shop.stagedUploads().size(), 1u);
    EXPECT_EQ(shop.rejectedDocuments(), 0);
    EXPECT_EQ(row("SKU-W", "status"), "published");
    const auto listing = site.products().at(row("SKU-W", "remote_id").toStdString());
    EXPECT_EQ(listing["images"].size(), 1u);
    EXPECT_EQ(listing["meta_data"].back()["key"], "video_url");
    EXPECT_EQ(RawSqlite(defaultDatabasePath())
                  .scalar("SELECT COUNT(*) FROM publish_log WHERE message = 'ok'")
                  .toInt(),
              2);

    // Without an application password the listing goes up without its picture, and says so.
    ASSERT_EQ(addProduct({"--photo", photo("c.jpg")}, "SKU-N").code, 0);
    // A photo that can't be uploaded does not fail the publish: the exit code stays 0, and the
    // reason appears on standard error.
    const CliRun bare = runCli(
        runPublishCommand, {"SKU-N", "--store", QString::fromStdString(wooWithout.out).trimmed()});
    EXPECT_EQ(bare.code, 0);
    EXPECT_NE(bare.err.find(" not uploaded: Sorry, you are not allowed"), std::string::npos)
        << bare.err;
    EXPECT_EQ(row("SKU-N", "status"), "published");
    // last_error can be set on a published product. Here it counts the one photo that was left
    // out.
    EXPECT_EQ(row("SKU-N", "last_error"), "images_skipped: 1");

    // Shopify refuses a domain that is no host name before any token travels.
    const CliRun odd =
        runCli(runStoresCommand, {"add", "shopify", "--name", "X", "--url", "me@evil.example",
                                  "--secret", FakeShopify::token});
    // Exit 1 and not 2: the arguments are well formed, and it is the setup of the store that
    // refuses the domain.
    EXPECT_EQ(odd.code, 1);
    EXPECT_EQ(odd.err, "Enter the shop's domain, for example your-shop.myshopify.com\n");
}

TEST_F(PublishingCommands, NoShopOrSiteSecretInAnyTextWhenEverythingFails) {
    const TrustedCertificate certificate;
    FakeShopify shop(certificate.folder());
    FakeWooCommerce site;
    ASSERT_EQ(addShop(shop).code, 0);
    ASSERT_EQ(addWoo(site, true).code, 0);
    ASSERT_EQ(addProduct({"--photo", photo("a.jpg")}, "SKU-S").code, 0);
    ASSERT_EQ(addProduct({"--photo", photo("b.jpg")}, "SKU-W").code, 0);

    // Each store echoes the credentials it received into every failure it can produce.
    const auto echo = [](const std::string& seen) {
        // Wraps the secrets in a JSON message and returns it as a server error, a refused login
        // and an HTML page with status 200, the last being a success by status alone.
        const std::string body = R"({"message":"seen )" + seen + R"("})";
        return std::vector<FakeStore::Fault>{
            {500, body}, {401, body}, {200, "<p>" + body + "</p>", "text/html"}};
    };
    const auto shopFaults = echo(FakeShopify::token);
    // The three WooCommerce secrets travel in one message, so masking has to catch every one of
    // them and not stop after the first.
    const auto siteFaults = echo(std::string(FakeWooCommerce::key) + " " + FakeWooCommerce::secret +
                                 " " + FakeWooCommerce::appPassword);
    std::string everything;
    // Both lists come from the same lambda and so have the same length, which lets one index walk
    // them together.
    for (std::size_t i = 0; i < shopFaults.size(); ++i) {
        for (const char* endpoint :
             {"POST /products.json", "GET /shop.json", "GET /locations.json"}) {
            shop.fault(endpoint, shopFaults[i]);
        }
        for (const char* endpoint :
             {"POST /products", "GET /products", "POST /wp/v2/media", "POST /products/media"}) {
            site.fault(endpoint, siteFaults[i]);
        }
        for (const QStringList& args :
             {QStringList{"SKU-S", "--store", "Shop"}, QStringList{"SKU-W", "--store", "Woo"}}) {
            // Exit codes are not checked in this loop; the runs are here for the text they produce
            // while the faults are in place.
            const CliRun run = runCli(runPublishCommand, args);
            everything += run.out + run.err;
        }
        for (const char* store : {"Shop", "Woo"}) {
            const CliRun test = runCli(runStoresCommand, {"test", store});
            everything += test.out + test.err;
        }
    }
    RawSqlite db(defaultDatabasePath());
    everything +=
        db.scalar("SELECT group_concat(message, ' ') FROM publish_log").toString().toStdString();
    everything +=
        db.scalar("SELECT group_concat(last_error, ' ') FROM products").toString().toStdString();
    // At least one masked secret must show up, or the searches below would prove nothing.
    EXPECT_NE(everything.find("[redacted]"), std::string::npos) << everything;
    for (const char* secret : {FakeShopify::token, FakeWooCommerce::key, FakeWooCommerce::secret,
                               FakeWooCommerce::appPassword}) {
        EXPECT_EQ(everything.find(secret), std::string::npos) << secret << " in " << everything;
    }
}

TEST_F(PublishingCommands, ACreateAnsweredWithoutAnIdFailsOnEveryPlatform) {
    EveryPlatform stores;
    addEveryStore(stores);
    // Both answers have a success status but no id, one with an HTML page and one with an empty
    // body. A publish that trusted the status alone would record a listing it could never find
    // again.
    const FakeStore::Fault answers[] = {{200, "<html>Down for maintenance</html>", "text/html"},
                                        {201, ""}};
    int n = 0;
    for (const FakeStore::Fault& answer : answers) {
        stores.faultCreates(answer);
        for (const char* store : {"Shop", "Woo", "Main"}) {
            // The counter runs across both loops, giving SKU-1 to SKU-6, so every publish starts
            // from a product that has not been tried before.
            const QString sku = QString("SKU-%1").arg(++n);
            const CliRun run = publishNew(sku, store);
            EXPECT_EQ(run.code, 1) << store << ": " << run.out;
            EXPECT_EQ(row(sku, "status"), "failed") << store;
            EXPECT_EQ(row(sku, "remote_id"), "") << store;
            // Only the code before the colon is compared, as the text after it may differ from one
            // platform to another.
            EXPECT_TRUE(row(sku, "last_error").startsWith("create_no_id: ")) << store;
        }
    }
}

TEST_F(PublishingCommands, SecretsComeFromStandardInputOrTheEnvironment) {
    FakeMarketplace market;
    // Calls the variant of the command that takes its streams, because runCli has no parameter for
    // standard input.
    const auto add = [&](const QStringList& args, const std::string& input) {
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream err;
        const int code = await(runStoresCommandWithInput(args, in, out, err));
        return CliRun{code, out.str(), err.str()};
    };
    const QStringList base{"add",   "marvu",          "--name", "Piped",
                           "--url", market.baseUrl(), "--key",  "seller@shop.example"};
    // The piped secret ends in a Windows line end. Both characters must be dropped, or the
    // password would not match and the add would fail.
    const CliRun piped = add(base + QStringList{"--secret-stdin"}, std::string(kPassword) + "\r\n");
    EXPECT_EQ(piped.code, 0) << piped.err;

    // The variable belongs to the whole process, so it is set for this one call and removed before
    // the next add, which must take its secret from standard input.
    qputenv("TESSIVANE_STORE_SECRET", kPassword);
    const CliRun fromEnvironment = add(base, "");
    qunsetenv("TESSIVANE_STORE_SECRET");
    EXPECT_EQ(fromEnvironment.code, 0) << fromEnvironment.err;

    // The counterpart to the first case: a wrong password on standard input is refused, so the
    // piped text is really what gets checked.
    const CliRun wrong = add(base + QStringList{"--secret-stdin"}, "not-the-password\n");
    EXPECT_EQ(wrong.code, 1);
    // Both ways at once, or reading a secret for anything but "add", is a usage error.
    EXPECT_EQ(add(base + QStringList{"--secret-stdin", "--secret", "x"}, "").code, 2);
    EXPECT_EQ(add({"list", "--secret-stdin"}, "").code, 2);
}

TEST_F(PublishingCommands, RateLimitedStoresAreAskedAgainOnEveryPlatform) {
    EveryPlatform stores;
    addEveryStore(stores);
    // Each store refuses the create twice, as Shopify does beyond 2 requests a second.
    const FakeStore::Fault limited{.status = 429,
                                   .body = R"({"errors":"Exceeded 2 calls per second"})",
                                   .times = 2,
                                   .headers = {{"Retry-After", "0.01"}}};
    // The fault holds for two requests, so the third create goes through. The Retry-After of 0.01
    // seconds keeps the waits short.
    stores.faultCreates(limited);
    int n = 0;
    for (const char* store : {"Shop", "Woo", "Main"}) {
        const QString sku = QString("SKU-R%1").arg(++n);
        const CliRun run = publishNew(sku, store);
        EXPECT_EQ(run.code, 0) << store << ": " << run.err;
        EXPECT_EQ(row(sku, "status"), "published") << store;
    }
    // Counts requests whose path is exactly the given one, so a POST to a longer path such as one
    // for media can't be mistaken for a create.
    const auto creates = [](const FakeStore& store, const std::string& path) {
        const auto sent = store.requestsTo("POST", path);
        return std::count_if(sent.begin(), sent.end(),
                             [&](const FakeStore::Request& r) { return r.path == path; });
    };
    // Two refused creates and the one that succeeded make three. A higher count would mean a
    // create was sent again after the store had accepted it.
    EXPECT_EQ(creates(stores.shop, stores.shop.apiPath("/products.json")), 3);
    EXPECT_EQ(creates(stores.site, "/wp-json/wc/v3/products"), 3);
    EXPECT_EQ(creates(stores.market, "/wp-json/marvu/v1/products"), 3);
}

TEST_F(PublishingCommands, OnePublishToEveryStoreThenItsListingsAndEndingOne) {
    EveryPlatform stores;
    addEveryStore(stores);
    ASSERT_EQ(addProduct({"--photo", photo("a.jpg")}, "SKU-ALL").code, 0);
    const CliRun run = runCli(runPublishCommand,
                              {"SKU-ALL", "--store", "Main", "--store", "Shop", "--store", "Woo"});
    ASSERT_EQ(run.code, 0) << run.err;
    for (const char* store : {"Main: listed (id ", "Shop: listed (id ", "Woo: listed (id "}) {
        EXPECT_NE(run.out.find(std::string("Denim jacket: ") + store), std::string::npos)
            << run.out;
    }
    const CliRun listed = runCli(runListingsCommand, {"--json"});
    ASSERT_EQ(listed.code, 0) << listed.err;
    const auto all = nlohmann::json::parse(listed.out);
    ASSERT_EQ(all.size(), 3u);
    // Store name and remote id are joined to form the key, because two platforms may well give out
    // the same id. Three different keys mean that no listing was recorded twice.
    std::set<std::string> ids;
    for (const auto& listing : all) {
        EXPECT_EQ(listing["status"], "listed");
        EXPECT_EQ(listing["sku"], "SKU-ALL");
        EXPECT_EQ(listing["media"].size(), 1u);
        ids.insert(listing["store"].get<std::string>() + listing["remote_id"].get<std::string>());
    }
    EXPECT_EQ(ids.size(), 3u);
    const auto shown =
        nlohmann::json::parse(runCli(runProductsCommand, {"show", "SKU-ALL", "--json"}).out);
    EXPECT_EQ(shown["listings"].size(), 3u);

    const CliRun ended = runCli(runListingsCommand, {"end", "SKU-ALL", "--store", "Shop"});
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_EQ(ended.out, "Shop: ended\n");
    // Ending the listing keeps the product at the shop and turns it into a draft. SKU-ALL is the
    // one product published there, so the first entry is the right one.
    EXPECT_EQ(stores.shop.products().begin()->second["status"], "draft");
    const CliRun shop = runCli(runListingsCommand, {"--product", "SKU-ALL", "--store", "Shop"});
    EXPECT_EQ(shop.code, 0);
    // The twelve characters are "Shop", two spaces, "ended" and one space; the rest of the line is
    // not compared.
    EXPECT_EQ(shop.out.substr(0, 12), "Shop  ended ") << shop.out;
    const CliRun rest = runCli(runListingsCommand, {});
    // One line for each listing: the ended one stays in the list next to the two that are still
    // up.
    EXPECT_EQ(std::count(rest.out.begin(), rest.out.end(), '\n'), 3);
    EXPECT_NE(rest.out.find("Main  listed  "), std::string::npos) << rest.out;

    // What names nothing, or asks for something else, is said so.
    EXPECT_EQ(runCli(runListingsCommand, {"end", "SKU-ALL"}).code, 2);
    EXPECT_EQ(runCli(runListingsCommand, {"end", "SKU-ALL", "--store", "Nowhere"}).code, 2);
    EXPECT_EQ(runCli(runListingsCommand, {"--product", "NOPE"}).code, 2);
    EXPECT_EQ(runCli(runListingsCommand, {"--bogus"}).code, 2);
    // One unknown name is enough for exit 2, even though Main is a known store.
    EXPECT_EQ(runCli(runPublishCommand, {"SKU-ALL", "--store", "Main", "--store", "Nowhere"}).code,
              2);
}

// A shop added by its app's client ID and secret: a wrong secret is refused in setup with the
// shop's words and nothing is stored; the right one publishes; once the shop expired the token,
// the next publish renews it (one request refused, one exchange) and succeeds; neither the
// secret nor any token shows in an output, the log, the catalogue's file or an error.
TEST_F(PublishingCommands, AShopifyAppsStoreRenewsItsTokenAndShowsNoSecret) {
    const TrustedCertificate certificate;
    FakeShopify shop(certificate.folder());
    const char* wrongSecret = "shpss_wrong_secret_0000";
    // Static for the message handler, which can't capture. A static keeps its content when the
    // test is repeated in the same process, hence the clear.
    static QStringList diagnostics;
    diagnostics.clear();
    QLoggingCategory::setFilterRules("tessivane.*.debug=true");
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& m) { diagnostics << m; });
    // Hands the secret over through the environment, so it is not among the arguments, and removes
    // it again before returning.
    const auto addApp = [&](const char* secret) {
        qputenv("TESSIVANE_STORE_SECRET", secret);
        const CliRun run =
            runCli(runStoresCommand, {"add", "shopify", "--name", "Shop", "--url", shop.baseUrl(),
                                      "--client-id", FakeShopify::clientId});
        qunsetenv("TESSIVANE_STORE_SECRET");
        return run;
    };
    std::string everything;
    const CliRun wrong = addApp(wrongSecret);
    EXPECT_EQ(wrong.code, 1);
    EXPECT_EQ(wrong.err, "Shopify refused the app's client ID and secret (Client authentication "
                         "failed due to unknown client, no client authentication included, or "
                         "unsupported authentication method.). Check them, and that the app is "
                         "installed on this shop.\n");
    EXPECT_EQ(runCli(runStoresCommand, {"list"}).out, "");
    const CliRun added = addApp(FakeShopify::clientSecret);
    ASSERT_EQ(added.code, 0) << added.err;
    // One exchange for the wrong secret and one for the right one: setup tries the credentials
    // before it stores the shop.
    EXPECT_EQ(shop.tokenExchanges(), 2);

    // Returns the exit code and reports through requests how many calls the shop received during
    // this publish, taken as the growth of the fake's request list. Both publishes use a new
    // product with one photo, so their counts can be compared.
    const auto publishNewCounting = [&](const QString& sku, std::size_t& requests) {
        const std::size_t before = shop.requests().size();
        const CliRun run = publishNew(sku, "Shop");
        requests = shop.requests().size() - before;
        everything += run.out + run.err;
        return run.code;
    };
    std::size_t first = 0;
    std::size_t renewed = 0;
    EXPECT_EQ(publishNewCounting("SKU-A", first), 0);
    // Still two: the first publish works with the token obtained in setup and does not ask for
    // another.
    EXPECT_EQ(shop.tokenExchanges(), 2);
    shop.expireTokens();
    EXPECT_EQ(publishNewCounting("SKU-B", renewed), 0);
    EXPECT_EQ(shop.tokenExchanges(), 3);
    EXPECT_EQ(renewed, first + 2) << "the request the shop refused and the exchange";
    EXPECT_EQ(row("SKU-B", "status"), "published");

    // A shop that repeats the token it got in its failure.
    const std::string issued = shop.issuedTokens().back();
    // The failure repeats the newest token, the one issued by the renewal, so masking must know
    // that token and not just the one from setup.
    shop.fault("POST /products.json", {500, R"({"errors":"token )" + issued + R"( refused"})"});
    ASSERT_EQ(addProduct({"--photo", photo("c.jpg")}, "SKU-C").code, 0);
    const CliRun failed = runCli(runPublishCommand, {"SKU-C", "--store", "Shop"});
    EXPECT_EQ(failed.code, 1);
    everything += failed.out + failed.err + wrong.out + wrong.err + added.out + added.err;
    everything += runCli(runStoresCommand, {"list", "--json"}).out;
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules("tessivane.*.debug=false");

    RawSqlite db(defaultDatabasePath());
    everything +=
        db.scalar("SELECT group_concat(message, ' ') FROM publish_log").toString().toStdString();
    // This time the errors are read from the listings table, where the earlier tests read those
    // kept with the products.
    everything +=
        db.scalar("SELECT group_concat(last_error, ' ') FROM listings").toString().toStdString();
    everything += diagnostics.join('\n').toStdString();
    // Reads the raw bytes of the catalogue, so a secret stored as plain text in any table would be
    // found. In write-ahead mode recent changes may still sit in the -wal file; if that file
    // doesn't exist, the open fails and it is passed over.
    for (const QString& file : {defaultDatabasePath(), defaultDatabasePath() + "-wal"}) {
        QFile bytes(file);
        if (bytes.open(QIODevice::ReadOnly)) {
            everything += bytes.readAll().toStdString();
        }
    }
    // The echoed token must appear in its masked form, which shows that the failure text reached
    // the collected output.
    EXPECT_NE(everything.find("token [redacted] refused"), std::string::npos);
    // Starts from every token the shop issued, including the expired one, and adds the right and
    // the wrong client secret. On a failure the message prints the secret that was found.
    std::vector<std::string> secrets = shop.issuedTokens();
    secrets.push_back(FakeShopify::clientSecret);
    secrets.push_back(wrongSecret);
    for (const std::string& secret : secrets) {
        EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
    }
}
