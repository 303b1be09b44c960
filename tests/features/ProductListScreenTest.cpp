/*
 * Drives the product list with simulated clicks and checks the outcome in widget texts, in
 * database rows and in the requests that reached the fake marketplace. A screen test fills the
 * database, calls open(), acts, then waits, because loading, publishing and deleting finish on the
 * event loop. One registry ties screen, database and router together, so its overrides have to be
 * in place before the object under test is built. Rows come newest first, which is what gives a
 * row index its meaning: after addProducts(3), row 0 is p3. Two tests at the end of the export and
 * batch cases work without a screen and check the controller directly.
 */
#include "features/products/ProductListScreen.h"

#include "core/AppError.h"
#include "core/FormatApiError.h"
#include "core/Router.h"
#include "features/products/widgets/ProductRow.h"
#include "providers/CatalogProviders.h"
#include "providers/DatabaseProviders.h"
#include "providers/L10nProvider.h"
#include "providers/RouterProvider.h"
#include "support/Await.h"
#include "support/FakeMarketplace.h"
#include "support/PopupAnswers.h"
#include "support/RegistryOverrides.h"
#include "support/ScriptedCameras.h"
#include "support/TemporaryHome.h"
#include "support/TestDatabase.h"
#include "theme/ElidedLabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// The list in a window of its own over a real catalogue and the fake marketplace.
class ProductListScreenTest : public ::testing::Test {
protected:
    // Runs before each test, ahead of open(), so the screen finds the test database, English texts
    // and this router from its first read. Expected strings in the tests rely on the "en" texts.
    void SetUp() override {
        useDatabase(registry, &database.db());
        registry.overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
        registry.overrideWith(routerProvider, [](Ref&) {
            return std::make_shared<Router>([](const QString&) { return std::nullopt; },
                                            QStringLiteral("/products"));
        });
        // A real JPEG on disk, since media rows store only its path. All publishable products
        // share this one file.
        photo = home.filePath("photo.jpg");
        ScriptedCameraBackend::defaultFrame().save(photo, "JPG");
    }
    // Deletes the window, and with it the screen, while the registry, the database and the
    // marketplace are still alive.
    void TearDown() override { window.reset(); }

    // Products "p1" … "pN", the higher the newer; publishable ones have a photo and category.
    void addProducts(int count, bool publishable = false) {
        // Times lie one millisecond apart and up to 100 seconds in the past. So p2 sorts above p1,
        // and a product that is changed during the test gets a later time than the untouched ones
        // and moves to the top.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (int i = 1; i <= count; ++i) {
            const QString id = QString("p%1").arg(i);
            LocalProduct product =
                makeProduct(id, QString("S%1").arg(i), now - 100000 + i, QString("Item %1").arg(i));
            if (publishable) {
                product.category = "Bags";
                // Each product gets its own media row, such as "m-p3" for p3, although the rows
                // point at the same file.
                await(database.db().insertMedia({.id = "m-" + id,
                                                 .productId = id,
                                                 .type = "photo",
                                                 .localPath = photo,
                                                 .remoteUrl = {},
                                                 .sortOrder = 0}));
            }
            // An upsert, so a second call replaces products with the same ids: addProducts(2)
            // followed by addProducts(21) leaves 21 products, not 23.
            await(database.db().upsertProduct(product));
        }
    }

    // May be called before or after open(). The invalidation makes a store list that was already
    // read be read again, so a store added later is noticed.
    void addStore() {
        await(database.db().insertStore(market.sellerStore("marvu-1")));
        registry.invalidate(storesProvider);
    }

    // Call it after the data is in place, or reload the list afterwards. The window is really
    // shown because isVisible() is false for children of a hidden window. Adding the screen to the
    // layout makes the window its owner, so the raw pointer is valid only as long as the window.
    void open() {
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        auto* layout = new QVBoxLayout(window.get());
        screen = new ProductListScreen(registry);
        layout->addWidget(screen);
        window->show();
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list().loading(); }));
    }

    // Usable only after open(), as the screen pointer is null until then.
    ProductListController& list() { return *screen->controller(); }
    // Looks the row up on each call, so it gives the row of the page shown now. The index must be
    // below rows().size(); tests that depend on the count assert it first.
    ProductRow* row(int index) { return static_cast<ProductRow*>(screen->rows().at(index)); }
    QString snack() { return lastSnackBar(window.get()).first; }
    // Returns at once when no load is running, so the action before it must already have started
    // the load.
    void waitForReload() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list().loading(); }));
    }

    // Members are destroyed from the bottom up: the registry goes before the database whose
    // address it was given in SetUp().
    FakeMarketplace market;
    TemporaryHome home;
    QString photo;
    TestDatabase database;
    Registry registry;
    std::unique_ptr<QWidget> window;
    ProductListScreen* screen = nullptr;
};

} // namespace

TEST_F(ProductListScreenTest, EmptyTwoAndTwentyOneProducts) {
    open();
    EXPECT_TRUE(screen->findChild<QLabel*>("productsEmpty")->isVisible());
    EXPECT_EQ(screen->findChild<QLabel*>("productsEmpty")->text(),
              "No products — list from Workstation");
    EXPECT_FALSE(screen->pageInfo()->isVisible());
    EXPECT_FALSE(screen->selectAllBox()->isVisible());
    EXPECT_FALSE(screen->exportAllButton()->isEnabled());

    addProducts(2);
    // The products were written straight to the database, so the list is told to load again.
    await(list().reload());
    EXPECT_EQ(screen->pageInfo()->text(), "Page 1/1 · 2 total");
    EXPECT_FALSE(screen->nextPage()->isEnabled());
    EXPECT_FALSE(screen->previousPage()->isEnabled());
    ASSERT_EQ(screen->rows().size(), 2);
    EXPECT_EQ(row(0)->findChild<QLabel*>("productRowWeight")->text(), "0.0 lb");
    EXPECT_TRUE(screen->exportAllButton()->isEnabled());

    addProducts(21);
    await(list().reload());
    // With 20 rows to a page, 21 products need two pages, and the last one holds only the oldest
    // product, p1.
    EXPECT_EQ(screen->pageInfo()->text(), "Page 1/2 · 21 total");
    EXPECT_EQ(screen->rows().size(), 20);
    QTest::mouseClick(screen->nextPage(), Qt::LeftButton);
    waitForReload();
    EXPECT_EQ(screen->pageInfo()->text(), "Page 2/2 · 21 total");
    ASSERT_EQ(screen->rows().size(), 1);
    EXPECT_EQ(row(0)->property("productId").toString(), "p1");
}

TEST_F(ProductListScreenTest, RowsShowTitleLineAndOpenTheWorkstation) {
    // Product "a" is 345 ms newer than "b", which makes "a" row 0 and "b" row 1.
    await(database.db().upsertProduct(
        makeProduct("a", "SKU-A", 1714563912345).copyWith({.status = ProductStatus::published})));
    // Empty SKU, empty title and zero price: the subtitle drops the SKU and the price, while the
    // title falls back to "(no title)".
    LocalProduct plain = makeProduct("b", "", 1714563912000, "");
    plain.price = 0;
    plain.weight = 1.25;
    plain.weightUnit = "kg";
    await(database.db().upsertProduct(plain));
    open();
    // The expected time is formatted from the same milliseconds in local time, so the check holds
    // in any time zone.
    EXPECT_EQ(ProductRow::subtitleOf(await(database.db().getProduct("a")).value(), L10n("en")),
              "SKU-A · Published · 10.00 · " +
                  QDateTime::fromMSecsSinceEpoch(1714563912345).toString("MM-dd HH:mm"));
    EXPECT_EQ(ProductRow::subtitleOf(plain, L10n("en")),
              "Ready · " + QDateTime::fromMSecsSinceEpoch(1714563912000).toString("MM-dd HH:mm"));
    EXPECT_EQ(row(1)->findChild<QLabel*>("productRowWeight")->text(), "1.25 kg");
    EXPECT_EQ(static_cast<ElidedLabel*>(row(1)->findChild<QLabel*>("productRowTitle"))->fullText(),
              "(no title)");

    // An explicit point on the row itself; without one, mouseClick() would hit the centre of the
    // widget.
    QTest::mouseClick(row(1), Qt::LeftButton, {}, QPoint(400, 10));
    EXPECT_EQ(registry.read(routerProvider)->location(), "/?id=b");
    row(0)->findChild<QToolButton*>("productRowOpen")->click();
    EXPECT_EQ(registry.read(routerProvider)->location(), "/?id=a");
}

TEST_F(ProductListScreenTest, TheSelectAllBoxSelectsEverythingFilteredAndClears) {
    // More than one page, so that a box which selected only the visible rows would give 20 instead
    // of 25.
    addProducts(25);
    open();
    QCheckBox* box = screen->selectAllBox();
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    EXPECT_EQ(box->text(), "Select all filtered");
    box->click();
    EXPECT_EQ(list().selection().size(), 25);
    EXPECT_EQ(box->checkState(), Qt::Checked);
    EXPECT_EQ(box->text(), "Clear selection");
    EXPECT_EQ(screen->findChild<QPushButton*>("productsPublishSelectedText")->text(),
              "Publish selected (25)");
    // Taking one row out leaves 24 of 25, which puts the box in its half-checked state.
    row(0)->checkBox()->click();
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(screen->findChild<QPushButton*>("productsSelectedCount")->text(), "24 selected");
    // From the half-checked state a click clears the selection instead of completing it.
    box->click();
    EXPECT_TRUE(list().selection().isEmpty());
    EXPECT_EQ(box->checkState(), Qt::Unchecked);

    // Enter narrows the search and empties the selection.
    row(0)->checkBox()->click();
    screen->searchField()->setText("S2");
    QTest::keyClick(screen->searchField(), Qt::Key_Return);
    waitForReload();
    // "S2" matches S2 itself and S20 to S25, seven in all.
    EXPECT_EQ(list().total(), 7);
    EXPECT_TRUE(list().selection().isEmpty());
    EXPECT_FALSE(screen->findChild<QPushButton*>("productsSelectedCount")->isVisible());
}

TEST_F(ProductListScreenTest, BatchPublishGoesNewestFirstAcrossPagesAndShowsTheResult) {
    addStore();
    addProducts(23, true);
    // No photo, and a time of 1 ms after the epoch: it is the product that cannot be published and
    // it sorts last of all 24.
    await(database.db().upsertProduct(makeProduct("bare", "BARE", 1, "x")));
    open();
    // Connected before the batch starts, so that no progress signal is missed.
    QSignalSpy progress(&list(), &ProductListController::batchProgressChanged);
    screen->findChild<QToolButton*>("productsPublishSelected")->click();
    EXPECT_EQ(snack(), "Select products to publish first");

    // Page one runs from p23 down to p4, so row 3 is p20. Page two holds p3, p2, p1 and bare. The
    // rows are ticked out of order on purpose of the check below: p20, p3, bare, p2.
    row(3)->checkBox()->click(); // p20
    QTest::mouseClick(screen->nextPage(), Qt::LeftButton);
    waitForReload();
    row(0)->checkBox()->click(); // p3
    row(3)->checkBox()->click(); // bare, the oldest
    row(1)->checkBox()->click(); // p2
    screen->findChild<QPushButton*>("productsPublishSelectedText")->click();
    // answerConfirmDialog() hands back the text of the dialog it answered. The first one confirms
    // the publish, the second shows the result.
    EXPECT_EQ(answerConfirmDialog(window.get(), true),
              "Publish 4 selected product(s) to the stores below. A store that lists a product "
              "already updates that listing.");
    const QString result = answerConfirmDialog(window.get(), true);
    EXPECT_EQ(result, "Listed 3 · Failed 1 · Waiting 0\n\n· Market: “x” not listed: Take a photo "
                      "first");
    std::vector<std::string> skus;
    for (const auto& request : market.requestsTo("POST", "/wp-json/marvu/v1/products")) {
        skus.push_back(request.json()["sku"]);
    }
    // The requests follow the age of the products, not the order of the clicks. "BARE" is absent
    // because it failed for want of a photo before any request was made for it.
    EXPECT_EQ(skus, (std::vector<std::string>{"S20", "S3", "S2"}));
    EXPECT_FALSE(list().batchProgress().has_value());
    EXPECT_GE(progress.size(), 6);
    EXPECT_EQ(window->findChild<QWidget*>("progressPopup"), nullptr);
    waitForReload();
    EXPECT_EQ(await(database.db().getProduct("p20"))->status, ProductStatus::published);
    // Publishing leaves the selection as it was, the failed product included.
    EXPECT_EQ(list().selection().size(), 4);
}

TEST_F(ProductListScreenTest, PublishNeedsAStoreAndCancelStopsTheBatch) {
    addProducts(2, true);
    open();
    row(0)->checkBox()->click();
    screen->findChild<QToolButton*>("productsPublishSelected")->click();
    // The message about the missing store comes only after the event loop has run, so it is waited
    // for, unlike the one for an empty selection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return snack() == "Add a store connection first"; }));
    addStore();
    screen->findChild<QToolButton*>("productsPublishSelected")->click();
    answerConfirmDialog(window.get(), false);
    // That nothing is sent cannot be waited for as an event, so a request sent despite the cancel
    // gets 50 ms to show up.
    QTest::qWait(50);
    EXPECT_TRUE(market.requestsTo("POST", "/wp-json/marvu/v1/products").empty());
    EXPECT_EQ(window->findChild<QWidget*>("progressPopup"), nullptr);
}

TEST_F(ProductListScreenTest, DeleteAsksFirstAndKeepsTheMediaFiles) {
    addProducts(3, true);
    open();
    // Ticked first, so that the test can see the deletion take the product out of the selection
    // too.
    row(0)->checkBox()->click();
    row(0)->findChild<QToolButton*>("productRowDelete")->click();
    EXPECT_EQ(answerConfirmDialog(window.get(), false),
              "Delete \"Item 3\"? Local media will also be removed.");
    EXPECT_EQ(list().total(), 3);
    row(0)->findChild<QToolButton*>("productRowDelete")->click();
    answerConfirmDialog(window.get(), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snack() == "Deleted"; }));
    EXPECT_EQ(list().total(), 2);
    EXPECT_TRUE(list().selection().isEmpty());
    // The media rows go with the product, but the file stays on disk; p1 and p2 still point at it.
    EXPECT_TRUE(await(database.db().listMedia("p3")).isEmpty());
    EXPECT_TRUE(QFile::exists(photo));
}

TEST_F(ProductListScreenTest, RowsShowTheirListingsWhichEndForASelectionAndBeforeADelete) {
    addStore();
    addProducts(3, true);
    open();
    row(0)->checkBox()->click(); // p3
    row(1)->checkBox()->click(); // p2
    screen->findChild<QPushButton*>("productsPublishSelectedText")->click();
    answerConfirmDialog(window.get(), true);
    EXPECT_EQ(answerConfirmDialog(window.get(), true), "Listed 2 · Failed 0 · Waiting 0");
    waitForReload();
    // Collects the listing lines of one row by the object name prefix "listing:", which is
    // followed by the store id. A product without listings or jobs gives an empty list.
    const auto lines = [&](int index) {
        QStringList texts;
        for (QLabel* label : row(index)->findChildren<QLabel*>(QRegularExpression("^listing:"))) {
            texts << label->toolTip(); // the whole line, where the row may cut it
        }
        return texts;
    };
    // Asserted, not just expected, because first() on an empty list would be invalid.
    ASSERT_EQ(lines(0).size(), 1);
    // The id is matched as digits only, since the marketplace hands it out. The note about "Bags"
    // appears because addProducts() sets a category that the store does not have.
    EXPECT_TRUE(QRegularExpression("^Market \\(MARVU\\) · Listed · id \\d+ — Listed without a "
                                   "category: the store has none called \"Bags\"$")
                    .match(lines(0).first())
                    .hasMatch())
        << lines(0).first().toStdString();
    // Row 2 is p1, which was not selected and is still the oldest.
    EXPECT_TRUE(lines(2).isEmpty());

    // Ending the selection's listings: only stores it is on sale at are offered.
    screen->findChild<QPushButton*>("productsEndSelectedText")->click();
    // Waits for the dialog to be up, so that its store boxes can be counted before it is answered
    // and closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<QWidget*>("endListingStores"); }));
    EXPECT_EQ(window->findChild<QWidget*>("endListingStores")->findChildren<QCheckBox*>().size(),
              1);
    EXPECT_EQ(answerConfirmDialog(window.get(), true), "Take 2 selected product(s) off sale on "
                                                       "the stores below. The stores keep them "
                                                       "as drafts.");
    EXPECT_EQ(answerConfirmDialog(window.get(), true), "Ended 2 · Failed 0");
    waitForReload();
    EXPECT_TRUE(lines(0).first().startsWith("Market (MARVU) · Ended · id "));
    // Only p2 and p3 have reached the marketplace so far. Ending a listing keeps the product there
    // with a stock of 0.
    for (const auto& [id, product] : market.products()) {
        EXPECT_EQ(product["stock_quantity"], 0) << id;
    }

    // A product on sale is deleted after its listing ends, when the operator leaves the box
    // ticked; a listing that cannot end keeps it.
    list().clearSelection();
    row(2)->checkBox()->click(); // p1
    screen->findChild<QPushButton*>("productsPublishSelectedText")->click();
    answerConfirmDialog(window.get(), true);
    answerConfirmDialog(window.get(), true);
    waitForReload();
    // Fails one update with a 500. The first delete runs into it and keeps the product; the second
    // attempt, further down, goes through.
    market.fault("PUT /wp-json/marvu/v1/products",
                 {.status = 500, .body = R"({"message":"Busy"})", .times = 1});
    row(0)->findChild<QToolButton*>("productRowDelete")->click(); // p1, changed last
    // The box for ending the listings is looked for before the answer, while the dialog is still
    // open.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->findChild<QCheckBox*>("deleteEndListings"); }));
    EXPECT_EQ(window->findChild<QCheckBox*>("deleteEndListings")->text(),
              "End its listings on Market first");
    answerConfirmDialog(window.get(), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snack().startsWith("The product was kept"); }));
    EXPECT_EQ(snack(), "The product was kept: a listing could not be ended: Market: Busy");
    EXPECT_TRUE(await(database.db().getProduct("p1")).has_value());
    row(0)->findChild<QToolButton*>("productRowDelete")->click();
    answerConfirmDialog(window.get(), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snack() == "Deleted"; }));
    EXPECT_FALSE(await(database.db().getProduct("p1")).has_value());
    EXPECT_TRUE(await(database.db().listListings(QString("p1"))).isEmpty());
    // Held in a local so that begin(), end() and the iterator found all belong to one container
    // that stays alive. The search goes by SKU, as the product itself is already gone from the
    // database.
    const auto sold = market.products();
    const auto p1 = std::find_if(sold.begin(), sold.end(),
                                 [](const auto& entry) { return entry.second["sku"] == "S1"; });
    ASSERT_NE(p1, sold.end());
    EXPECT_EQ(p1->second["stock_quantity"], 0);
}

TEST_F(ProductListScreenTest, ExportShowsProgressAndTheArchivePath) {
    addProducts(3, true);
    open();
    screen->exportAllButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return snack().startsWith("Exported 3 row(s): "); }));
    // The path is whatever follows the fixed prefix of the message.
    const QString path = snack().mid(QString("Exported 3 row(s): ").size());
    EXPECT_TRUE(QFile::exists(path));
    // The popup may close later than the message appears, so its disappearance is waited for as
    // well.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window->findChild<QWidget*>("progressPopup") == nullptr; }));
}

TEST(ProductListResult, TheResultCountsTheJobsAndListsTheFirstEightProblems) {
    // The list of problems is separate from the failed count, so nine problems beside seven
    // failures are valid input. The ninth is dropped.
    BatchQueueResult result{.listed = 1, .failed = 7, .waiting = 2, .problems = {}};
    for (int i = 1; i <= 9; ++i) {
        result.problems << QString("Problem %1").arg(i);
    }
    // The counts end in one line break and each problem starts with another, which gives the blank
    // line between them. With no problems, as in the last check, neither break is added.
    QString expected = "Listed 1 · Failed 7 · Waiting 2\n";
    for (int i = 1; i <= 8; ++i) {
        expected += QString("\n· Problem %1").arg(i);
    }
    EXPECT_EQ(ProductListController::batchResultBody(result, L10n("en")), expected);
    EXPECT_EQ(ProductListController::batchResultBody({}, L10n("en")),
              "Listed 0 · Failed 0 · Waiting 0");
}

TEST_F(ProductListScreenTest, ABatchThatFailsAsAWholeClosesItsProgressAndSaysSoInRed) {
    addStore();
    addProducts(2, true);
    // Nothing can be queued: the catalogue service does not start.
    registry.overrideWith(catalogServiceProvider,
                          [](Ref&) -> QCoro::Task<std::shared_ptr<CatalogService>> {
                              throw AppError(QStringLiteral("store_not_found"));
                              co_return std::shared_ptr<CatalogService>();
                          });
    // A controller without a screen, so the dialogs are replaced by callbacks and notices can be
    // caught as signals.
    ProductListController failing(registry);
    int results = 0;
    // Chooses the first store without asking, which takes the batch past the dialog to the service
    // that fails. The result callback only counts its calls, and the empty callbacks belong to
    // steps this test does not use.
    failing.setDialogs({.choosePublish = [](int, QList<StoreConnection> stores)
                            -> QCoro::Task<std::optional<BatchPublishChoice>> {
                            co_return BatchPublishChoice{.storeIds = {stores.first().id}};
                        },
                        .showPublishResult = [&results](QString) -> QCoro::Task<> {
                            ++results;
                            co_return;
                        },
                        .showEndResult = {},
                        .confirmDelete = {},
                        .chooseEnd = {}});
    // No screen loads the list here, so the test does it before selecting.
    await(failing.reload());
    failing.selectAllFiltered();
    QSignalSpy notices(&failing, &ProductListController::notice);
    await(failing.batchPublish());
    // An error that stops the whole batch still clears the progress. It is reported once as a
    // notice, and the result dialog is not shown.
    EXPECT_FALSE(failing.batchProgress().has_value());
    EXPECT_EQ(results, 0);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first()[0].toString(),
              formatApiError(QStringLiteral("store_not_found"), L10n("en")));
    // The second argument of the notice marks it as an error.
    EXPECT_TRUE(notices.first()[1].toBool());
}

TEST_F(ProductListScreenTest, TheListFiltersOnWaitingAndFailedJobsWhichRetryOrCancel) {
    addStore();
    addProducts(3, true);
    // The marketplace keeps p1's answer back; p2's store is gone.
    market.fault("POST /wp-json/marvu/v1/products",
                 {.times = 1, .held = true, .afterHandling = true, .ownAnswer = true});
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Both jobs go straight into the queue and are due at once, so they are taken up without a
    // click on publish. No store has the id "gone", so p2's job fails, while p1's stays in the
    // sending state until release().
    await(database.db().enqueueJobs({{.productId = "p1",
                                      .storeConnectionId = "marvu-1",
                                      .nextAttemptAt = now,
                                      .createdAt = now,
                                      .updatedAt = now},
                                     {.productId = "p2",
                                      .storeConnectionId = "gone",
                                      .nextAttemptAt = now,
                                      .createdAt = now,
                                      .updatedAt = now}}));
    open();
    // Empty when the product has no job. An empty optional equals no state, so the comparisons
    // below are simply false in that case.
    const auto jobState = [&](const QString& product) {
        const QList<PublishJob> jobs = await(database.db().listJobs(product));
        return jobs.isEmpty() ? std::optional<JobState>() : jobs.first().state;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return jobState("p1") == JobState::sending && jobState("p2") == JobState::failed; }));
    // Applies a filter and returns the ids of the products it leaves. The signal is emitted by
    // hand because QComboBox sends activated() only for a choice by the user, not for
    // setCurrentIndex().
    const auto shown = [&](int index) {
        const auto* combo = screen->listingFilter();
        emit screen->listingFilter()->activated(index);
        EXPECT_EQ(combo->itemText(index).isEmpty(), false);
        waitForReload();
        QStringList ids;
        for (QWidget* r : screen->rows()) {
            ids << r->property("productId").toString();
        }
        return ids;
    };
    EXPECT_EQ(screen->listingFilter()->itemText(1), "Waiting");
    // A job that is being sent counts as waiting, yet its row offers no retry button.
    EXPECT_EQ(shown(1), QStringList{"p1"});
    EXPECT_EQ(row(0)->findChild<QLabel*>("listing:marvu-1")->text(), "Market (MARVU) · Sending…");
    EXPECT_EQ(row(0)->findChild<QPushButton*>("retryJob:marvu-1"), nullptr);
    EXPECT_EQ(shown(2), QStringList{"p2"});
    // The store's name cannot be looked up any more, so the line says "Removed store"; the tooltip
    // adds the reason for the failure.
    EXPECT_EQ(row(0)->findChild<QLabel*>("listing:gone")->toolTip(),
              "Removed store · Not sent — Store not found");

    // Retried, it fails again; cancelled, it goes and the filter is empty.
    row(0)->findChild<QPushButton*>("retryJob:gone")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<PublishJob> jobs = await(database.db().listJobs(QString("p2")));
        return !jobs.isEmpty() && jobs.first().state == JobState::failed &&
               jobs.first().attempts == 0;
    }));
    waitForReload();
    row(0)->findChild<QPushButton*>("cancelJob:gone")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !jobState("p2").has_value(); }));
    // The filter for failed jobs is still on, so p2 leaves the list once its job is cancelled,
    // though the product itself remains.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->rows().isEmpty() && !list().loading(); }));

    // A selection whose only job is on its way has nothing to retry or cancel.
    shown(0);
    list().selectAllFiltered();
    screen->findChild<QPushButton*>("productsRetrySelectedText")->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return snack() == "The selection has no job that waits or failed"; }));
    // Lets p1's answer through. The job is then removed from the queue and a listing remains in
    // its place.
    market.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !jobState("p1").has_value(); }));
    EXPECT_EQ(await(database.db().listListings(QString("p1"))).first().status,
              ListingStatus::listed);
}
