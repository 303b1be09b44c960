// Sales from the command line: a product listed on a WooCommerce site sells there, the sync
// records it once and says where it lies, a second sync reads nothing new; a piece sold at the
// desk ends its listings and waits on the pick list until its SKU is scanned there.
#include "cli/SyncCommand.h"

#include "cli/PickListCommand.h"
#include "cli/ProductsCommand.h"
#include "cli/PublishCommand.h"
#include "cli/QueueCommand.h"
#include "support/CliRun.h"
#include "support/CliStores.h"
#include "support/FakeWooCommerce.h"
#include "support/TemporaryHome.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tessivane;
using namespace tessivane::test;

namespace {

class SyncCommand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        site.addTerm("categories", "Jackets");
        addWooStoreByCli(site);
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(home.filePath("a.jpg"), "JPG"));
    }
    // A jacket on the shelf `location`, listed on the site.
    void listJacket(const QString& sku, const QString& location) {
        const CliRun added =
            runCli(runProductsCommand,
                   {"add", "--sku", sku, "--title", "Denim jacket", "--price", "20", "--category",
                    "Jackets", "--location", location, "--photo", home.filePath("a.jpg")});
        ASSERT_EQ(added.code, 0) << added.err;
        const CliRun published = runCli(runPublishCommand, {sku, "--store", "Woo"});
        ASSERT_EQ(published.code, 0) << published.err;
    }

    TemporaryHome home;
    FakeWooCommerce site;
};

} // namespace

TEST_F(SyncCommand, ASaleIsRecordedOnceWithItsShelfAndAnUnknownStoreIsRefused) {
    listJacket("J-1", "A002");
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

TEST_F(SyncCommand, ASaleAtTheDeskEndsTheListingsAndNothingIsSoldTwice) {
    listJacket("K-1", "B001");
    const CliRun sold = runCli(runProductsCommand, {"sold", "K-1"});
    ASSERT_EQ(sold.code, 0) << sold.err;
    EXPECT_EQ(sold.out, "Sold here — shelf B001\n"
                        "Its listings on Woo are ended through the publish queue\n");
    const CliRun queued = runCli(runQueueCommand, {"--json"});
    const auto jobs = nlohmann::json::parse(queued.out);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0]["action"], "end");

    const CliRun again = runCli(runProductsCommand, {"sold", "K-1"});
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.err, "K-1: Nothing left to sell: its stock is 0\n");

    // On the pick list until its SKU is scanned there.
    const QString pdf = home.filePath("picklist.pdf");
    const CliRun listed = runCli(runPickListCommand, {"--pdf", pdf});
    ASSERT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.out.rfind("B001  K-1  Denim jacket  Sold here, ", 0), 0u) << listed.out;
    EXPECT_TRUE(QFile(pdf).size() > 0);
    const CliRun picked = runCli(runPickListCommand, {"pick", "K-1"});
    EXPECT_EQ(picked.code, 0) << picked.err;
    EXPECT_EQ(picked.out, "Picked K-1 from B001\n");
    EXPECT_EQ(runCli(runPickListCommand, {"pick", "K-1"}).code, 1);
    EXPECT_EQ(runCli(runPickListCommand, {}).out, "");
    // Sold in person, nothing was taken back.
    const CliRun relisted = runCli(runProductsCommand, {"relist", "K-1"});
    EXPECT_EQ(relisted.code, 1);
    EXPECT_EQ(relisted.err, "K-1: No cancelled sale of this item waits to be listed again\n");
}
