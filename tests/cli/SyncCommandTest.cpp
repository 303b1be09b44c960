// The sales sync from the command line: a product listed on a WooCommerce site sells there, the
// sync records it once and says where it lies, a second sync reads nothing new.
#include "cli/SyncCommand.h"

#include "cli/ProductsCommand.h"
#include "cli/PublishCommand.h"
#include "cli/StoresCommand.h"
#include "support/CliRun.h"
#include "support/FakeWooCommerce.h"
#include "support/TemporaryHome.h"

#include <QImage>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tessivane;
using namespace tessivane::test;

TEST(SyncCommand, ASaleIsRecordedOnceWithItsShelfAndAnUnknownStoreIsRefused) {
    TemporaryHome home;
    ASSERT_TRUE(home.isValid());
    FakeWooCommerce site;
    site.addTerm("categories", "Jackets");
    ASSERT_EQ(runCli(runStoresCommand,
                     {"add", "woocommerce", "--name", "Woo", "--url", site.baseUrl(), "--key",
                      FakeWooCommerce::key, "--secret", FakeWooCommerce::secret, "--wp-user",
                      FakeWooCommerce::wpUser, "--wp-app-password", FakeWooCommerce::appPassword})
                  .code,
              0);
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(home.filePath("a.jpg"), "JPG"));
    const CliRun added =
        runCli(runProductsCommand,
               {"add", "--sku", "J-1", "--title", "Denim jacket", "--price", "20", "--category",
                "Jackets", "--location", "A002", "--photo", home.filePath("a.jpg")});
    ASSERT_EQ(added.code, 0) << added.err;
    const CliRun published = runCli(runPublishCommand, {"J-1", "--store", "Woo"});
    ASSERT_EQ(published.code, 0) << published.err;
    site.orders().place({{"J-1", 1}});

    const CliRun synced = runCli(runSyncCommand, {"--json"});
    ASSERT_EQ(synced.code, 0) << synced.err;
    const auto reports = nlohmann::json::parse(synced.out);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["store"], "Woo");
    EXPECT_EQ(reports[0]["orders_read"], 1);
    ASSERT_EQ(reports[0]["sold"].size(), 1u);
    EXPECT_EQ(reports[0]["sold"][0]["sku"], "J-1");
    EXPECT_EQ(reports[0]["sold"][0]["location"], "A002");
    EXPECT_EQ(reports[0]["sold"][0]["sold_out"], true);
    EXPECT_TRUE(reports[0]["error"].is_null());

    const CliRun again = runCli(runSyncCommand, {"--store", "Woo"});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, "Woo: 0 order(s) read, 0 sale(s)\n");

    const CliRun unknown = runCli(runSyncCommand, {"--store", "Nowhere"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.err, "Nowhere: Store not found\n");
}
