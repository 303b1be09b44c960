/*
 * Fills a fresh data folder with 21 products through the add command, then drives list, show,
 * export and delete on it. The order matters: show yields the id that export and delete take, and
 * the archive written before the delete is opened last, with Python.
 */
#include "cli/ProductsCommand.h"
#include "support/CliRun.h"
#include "support/HostTools.h"
#include "support/TemporaryHome.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// A data folder of the test's own with 21 products, the newest "P21".
class CatalogCommand : public ::testing::Test {
protected:
    void SetUp() override {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        photo = home.filePath("p.jpg");
        image.save(photo, "JPG");
        // Products are added oldest first, so P1 ends up last in the listing. P3 is the one a
        // search for "lamp" can find, and P21 the one with a photo, which gives the export a media
        // file.
        for (int i = 1; i <= 21; ++i) {
            QStringList args{"add",
                             "--sku",
                             QString("P%1").arg(i),
                             "--title",
                             i == 3 ? "Lamp" : QString("Item %1").arg(i),
                             "--price",
                             "5"};
            if (i == 21) {
                args << "--photo" << photo;
            }
            ASSERT_EQ(runCli(runProductsCommand, args).code, 0);
        }
    }

    // As a member it is in place before SetUp runs the first command.
    TemporaryHome home;
    QString photo;
};

} // namespace

TEST_F(CatalogCommand, ListsPagesSearchesShowsExportsAndDeletes) {
    CliRun run = runCli(runProductsCommand, {"list"});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.out.find("Page 1/2 · 21 total") != std::string::npos) << run.out;
    // 20 products fit on a page, so the first page prints 20 rows and the "Page 1/2" line, 21 line
    // ends together.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 21);

    run = runCli(runProductsCommand, {"list", "--page", "2", "--json"});
    const auto page = nlohmann::json::parse(run.out);
    EXPECT_EQ(page["page"], 2);
    // 21 - 20 leaves one product for page 2, and with the newest first that is P1.
    EXPECT_EQ(page["products"].size(), 1u);
    EXPECT_EQ(page["products"][0]["sku"], "P1");

    run = runCli(runProductsCommand, {"list", "--search", "lamp", "--since", "today", "--json"});
    EXPECT_EQ(nlohmann::json::parse(run.out)["total"], 1);

    run = runCli(runProductsCommand, {"show", "P21", "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto shown = nlohmann::json::parse(run.out);
    EXPECT_EQ(shown["media"].size(), 1u);
    const std::string id = shown["id"];

    QTemporaryDir out;
    // An unknown id beside a good one does not fail the export: it still exits with 0 and writes
    // one archive.
    run = runCli(runProductsCommand, {"export", "--id", QString::fromStdString(id), "--id",
                                      "nonexistent", "--out", out.path()});
    ASSERT_EQ(run.code, 0) << run.err;
    const QStringList archives = QDir(out.path()).entryList({"tessivane-products-*.zip"});
    ASSERT_EQ(archives.size(), 1);

    EXPECT_EQ(runCli(runProductsCommand, {"delete", QString::fromStdString(id)}).out, "Deleted\n");
    // Exit 1 stands for a valid request that finds nothing, as here and in the empty export below;
    // 2 for an argument that is not understood, such as "yesterday".
    EXPECT_EQ(runCli(runProductsCommand, {"show", QString::fromStdString(id)}).code, 1);
    EXPECT_EQ(runCli(runProductsCommand, {"list", "--since", "yesterday"}).code, 2);
    EXPECT_EQ(
        runCli(runProductsCommand, {"export", "--search", "nothing", "--out", out.path()}).code, 1);

    // The archive as Python's zipfile lists it.
    TESSIVANE_REQUIRE_TOOL("python3");
    QProcess unzip;
    unzip.start("python3", {"-c",
                            "import sys, zipfile; print('\\n'.join(zipfile.ZipFile("
                            "sys.argv[1]).namelist()))",
                            QDir(out.path()).filePath(archives[0])});
    unzip.waitForFinished();
    // Python ends its output with a line break, hence trimmed(). The photo is filed under the
    // product's id and renamed to a number.
    EXPECT_EQ(QString(unzip.readAllStandardOutput()).trimmed(),
              QString("media/%1/photos/01.jpg\nproducts.csv").arg(QString::fromStdString(id)));
}
