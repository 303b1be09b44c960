/*
 * Runs the product page's controller and its screen against a real catalogue, with the
 * marketplace, the cloud, the serial line and the timer replaced by fakes. The fixture places
 * these in a Registry, from which the controller and the screen get what they use, so a test acts
 * through the page and then looks at the stored product, the notices and the requests that the
 * fakes received. Waits differ by kind: controller coroutines are awaited, changes that follow a
 * click are polled with qWaitFor, and scale readings move when the manual scheduler is run. Store
 * rows are added before a page needs them, and the cached store list is dropped at that point.
 */
#include "controllers/products/ProductEditController.h"
#include "core/HttpClient.h"
#include "features/products/ProductEditScreen.h"
#include "features/products/widgets/ListingRows.h"
#include "features/shared/StoreChecks.h"
#include "providers/CloudProviders.h"
#include "providers/DatabaseProviders.h"
#include "providers/L10nProvider.h"
#include "providers/ScaleProviders.h"
#include "providers/SchedulerProviders.h"
#include "support/Await.h"
#include "support/FakeCloud.h"
#include "support/FakeMarketplace.h"
#include "support/FakeSerialBackend.h"
#include "support/ManualScheduler.h"
#include "support/RegistryOverrides.h"
#include "support/ScriptedCameras.h"
#include "support/TemporaryHome.h"
#include "support/TestDatabase.h"
#include "theme/ElidedLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// The product page over a real catalogue, the fake marketplace and cloud, and a fake serial
// line; delays run by hand.
class ProductEdit : public ::testing::Test {
protected:
    // The overrides are registered before a test builds a controller or screen, so nothing gets
    // the real serial port, timer or cloud address first.
    void SetUp() override {
        useDatabase(registry, &database.db());
        registry.overrideWith(schedulerProvider,
                              [this](Ref&) -> std::shared_ptr<Scheduler> { return scheduler; });
        registry.overrideWith(serialBackendProvider,
                              [this](Ref&) -> std::shared_ptr<SerialBackend> { return serial; });
        registry.overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
        registry.overrideWith(cloudClientProvider, [this](Ref&) {
            HttpClient::Options options = cloudClientOptions();
            // The other client options stay as the application sets them; the address alone is
            // turned to the fake cloud.
            options.baseUrl = QUrl(cloud.baseUrl());
            return std::make_shared<HttpClient>(options);
        });
        photo = home.filePath("picked.png");
        ScriptedCameraBackend::defaultFrame().save(photo, "PNG");
        model = home.filePath("model.png");
        // Mirroring gives the second picture different content, so a test can tell which of the
        // two was sent.
        ScriptedCameraBackend::defaultFrame().mirrored().save(model, "PNG");
    }

    void addStore() {
        await(database.db().insertStore(market.sellerStore("marvu-1")));
        // The row is written past the provider, which may already hold a list without it; dropping
        // that list makes the next reader load the store.
        registry.invalidate(storesProvider);
    }

    // Returns a controller that has finished loading. Without an id it is a page for a new
    // product. Notices sent during the load are over by then, so a test that wants them must build
    // its own controller.
    std::unique_ptr<ProductEditController> page(std::optional<QString> id = std::nullopt) {
        auto controller = std::make_unique<ProductEditController>(registry, id);
        await(controller->load());
        return controller;
    }

    // value() throws when the product is missing, which fails the calling test instead of
    // comparing an empty product.
    LocalProduct stored(const QString& id) { return await(database.db().getProduct(id)).value(); }

    // The peers outlive the registry, whose clients hold connections to them.
    FakeMarketplace market;
    FakeCloud cloud;
    TemporaryHome home;
    QString photo;
    QString model;
    // Members are destroyed in reverse order, so the registry goes before this database, which its
    // providers use.
    TestDatabase database;
    Registry registry;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeSerialBackend> serial = std::make_shared<FakeSerialBackend>();
};

} // namespace

TEST_F(ProductEdit, SaveThenPublishThenSaveThenPublishKeepsOneListing) {
    addStore();
    auto edit = page();
    EXPECT_TRUE(edit->isNew());
    EXPECT_FALSE(edit->canPublish());
    await(edit->addPhoto(photo));
    ASSERT_EQ(edit->media().size(), 1);
    // The PNG that was picked becomes a JPEG under the home folder: the product refers to that
    // copy and not to the picked file.
    EXPECT_TRUE(edit->media().first().localPath.endsWith(".jpg"));
    EXPECT_TRUE(edit->media().first().localPath.startsWith(home.path()));
    edit->edit(FormField::title, "  Canvas tote  ");
    edit->edit(FormField::category, "Bags");
    edit->edit(FormField::price, "12.5");
    edit->setStoreIds({"marvu-1"});
    QSignalSpy notices(edit.get(), &ProductEditController::notice);

    await(edit->saveLocal());
    // takeFirst removes the notice, so each check below sees the one that its own step caused.
    EXPECT_EQ(notices.takeFirst()[0].toString(), "Saved locally");
    // The first save gives the page its product id; from here on a save updates that row instead
    // of adding another.
    EXPECT_FALSE(edit->isNew());
    const QString id = edit->productId();
    const qint64 created = stored(id).createdAt;
    // The spaces typed around the title are dropped on saving.
    EXPECT_EQ(stored(id).title, "Canvas tote");
    EXPECT_EQ(stored(id).status, ProductStatus::ready);

    // The store has no category of that name. This does not stop the listing; it is only added to
    // the success notice.
    await(edit->publish());
    EXPECT_EQ(notices.takeFirst()[0].toString(),
              "Published successfully: Market: listed (id 101) — Listed without a category: the "
              "store has none called \"Bags\"");
    const QString remoteId = stored(id).remoteId;
    EXPECT_FALSE(remoteId.isEmpty());
    EXPECT_FALSE(edit->media().first().remoteUrl.isEmpty());

    edit->edit(FormField::price, "14.0");
    await(edit->saveLocal());
    // A save rewrites the product from the form, so the remote id and the creation time must be
    // carried over. Without the remote id the next publish could not find its listing.
    EXPECT_EQ(stored(id).remoteId, remoteId);
    EXPECT_EQ(stored(id).createdAt, created);
    EXPECT_EQ(stored(id).status, ProductStatus::published);
    await(edit->publish());
    // The second publish has to change the existing listing: one product in the market and a
    // single creating POST after two publishes.
    EXPECT_EQ(market.products().size(), 1u);
    EXPECT_EQ(market.requestsTo("POST", "/wp-json/marvu/v1/products").size(), 1u);
    EXPECT_FALSE(edit->busy());
}

// Each case edits price and stock on a stored product with price 10 and stock 1. If either field
// does not read, neither is saved.
TEST_F(ProductEdit, SavingSetsTheStatusClearsTheErrorAndRefusesNumbersThatDoNotRead) {
    struct Case {
        ProductStatus before;
        QString price;
        QString stock;
        ProductStatus after;
        double savedPrice;
        qint64 savedStock;
        QString refusal; // empty: saved
    };
    // "12,50" is read with a decimal comma as 12.5, and the draft becomes ready. " 9.5 " would be
    // a valid price, but "two" is not a stock, so the price stays 10. "24.5019.00" has two points
    // and is refused. A published product keeps its status after a good save.
    const Case cases[] = {{ProductStatus::draft, "12,50", "2", ProductStatus::ready, 12.5, 2, {}},
                          {ProductStatus::failed, " 9.5 ", "two", ProductStatus::failed, 10, 1,
                           "Stock Qty must be a whole number of 0 or more"},
                          {ProductStatus::published, "3", "1.5", ProductStatus::published, 10, 1,
                           "Stock Qty must be a whole number of 0 or more"},
                          {ProductStatus::draft, "24.5019.00", "1", ProductStatus::draft, 10, 1,
                           "Sale Price must be a number above 0, for example 19.00"},
                          {ProductStatus::published, "3", "4", ProductStatus::published, 3, 4, {}}};
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QString("p%1").arg(++n);
        // The error, remote id and creation time are set to known values, so that a save which
        // loses one of them shows up.
        await(database.db().upsertProduct(makeProduct(id, "S", 1000)
                                              .copyWith({.status = c.before,
                                                         .remoteId = "r-7",
                                                         .lastError = "boom",
                                                         .createdAt = 500})));
        auto edit = page(id);
        QSignalSpy notices(edit.get(), &ProductEditController::notice);
        EXPECT_EQ(edit->text(FormField::price), "10.0");
        edit->edit(FormField::price, c.price);
        edit->edit(FormField::stock, c.stock);
        await(edit->saveLocal());
        const LocalProduct saved = stored(id);
        EXPECT_EQ(saved.status, c.after) << n;
        EXPECT_EQ(saved.price, c.savedPrice) << n;
        EXPECT_EQ(saved.stock, c.savedStock) << n;
        // A good save clears the old error; a refused one leaves it, since nothing was written.
        EXPECT_EQ(saved.lastError, c.refusal.isEmpty() ? "" : "boom") << n;
        EXPECT_EQ(saved.remoteId, "r-7") << n;
        EXPECT_EQ(saved.createdAt, 500) << n;
        ASSERT_EQ(notices.size(), 1) << n;
        EXPECT_EQ(notices.first()[0].toString(),
                  c.refusal.isEmpty() ? QString("Saved locally") : c.refusal)
            << n;
        // The second argument marks the notice as an error, so it is true just for the refused
        // cases.
        EXPECT_EQ(notices.first()[1].toBool(), !c.refusal.isEmpty()) << n;
    }
}

TEST_F(ProductEdit, ThePageShowsEachListingAndEndsOne) {
    addStore();
    LocalProduct product = makeProduct("p-1", "S1", 1000, "Canvas tote");
    product.category = "Bags";
    await(database.db().upsertProduct(product));
    // The media row points at the picture made in SetUp; publishing needs a photo.
    await(database.db().insertMedia({"m-1", "p-1", "photo", photo, {}, 0}));
    ProductEditScreen screen(registry, QString("p-1"));
    await(screen.controller()->load());
    // The label is looked up on each call because the rows can be rebuilt between polls. Until it
    // exists the text is empty, which no prefix checked below matches.
    const auto listingText = [&] {
        auto* line = screen.listingRows()->findChild<ElidedLabel*>("listing:marvu-1");
        return line ? line->fullText() : QString();
    };
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return screen.listingRows()->findChild<QLabel*>() != nullptr; }));
    EXPECT_EQ(screen.listingRows()->findChild<QLabel*>()->text(), "Not listed on any store");

    screen.controller()->setStoreIds({"marvu-1"});
    await(screen.controller()->publish());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return listingText().startsWith("Market (MARVU) · Listed");
    })) << listingText().toStdString();
    auto* end = screen.listingRows()->findChild<QPushButton*>("endListing:marvu-1");
    ASSERT_NE(end, nullptr);
    QSignalSpy notices(screen.controller(), &ProductEditController::notice);
    end->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices.first()[0].toString(), "Listing on Market ended");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return listingText().startsWith("Market (MARVU) · Ended · id "); }));
    // An ended listing cannot be ended twice, so its button is gone.
    EXPECT_EQ(screen.listingRows()->findChild<QPushButton*>("endListing:marvu-1"), nullptr);
    // Ending sets the stock to 0 and keeps the product in the market, which is what lets the next
    // publish bring it back under its id.
    EXPECT_EQ(market.products().begin()->second["stock_quantity"], 0);
    // Published again, the ended listing goes back on sale under its id.
    await(screen.controller()->publish());
    // Still one product, now with stock 1 again: the listing was revived and not created anew.
    EXPECT_EQ(market.products().size(), 1u);
    EXPECT_EQ(market.products().begin()->second["stock_quantity"], 1);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return listingText().startsWith("Market (MARVU) · Listed"); }));
}

// A job the page shows is retried (it fails again: its store is gone) and cancelled from it.
TEST_F(ProductEdit, AListingsJobIsRetriedAndCancelledFromThePage) {
    await(database.db().upsertProduct(makeProduct("p-1", "S1", 1000, "Canvas tote")));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // No store called "gone" is in the catalogue, so the retry cannot succeed and the job's state
    // must turn to failed.
    await(database.db().enqueueJobs({{.productId = "p-1",
                                      .storeConnectionId = "gone",
                                      .nextAttemptAt = now,
                                      .createdAt = now,
                                      .updatedAt = now}}));
    ProductEditScreen screen(registry, QString("p-1"));
    await(screen.controller()->load());
    // Finds the button afresh each time, since a pointer kept across a refresh of the rows could
    // dangle.
    const auto button = [&](const QString& name) {
        return screen.listingRows()->findChild<QPushButton*>(name);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return button("retryJob:gone") != nullptr; }));
    button("retryJob:gone")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<PublishJob> jobs = screen.controller()->jobs();
        return !jobs.isEmpty() && jobs.first().state == JobState::failed;
    }));
    // The failed job can still be cancelled, so the wait is for a button in the refreshed rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button("cancelJob:gone") != nullptr; }));
    button("cancelJob:gone")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return screen.controller()->jobs().isEmpty() && button("cancelJob:gone") == nullptr;
    }));
    // Cancelling removes the job from the catalogue and not just from the page.
    EXPECT_TRUE(await(database.db().listJobs()).isEmpty());
}

TEST_F(ProductEdit, AnUnknownIdLeavesNothingToSaveAddOrPublish) {
    addStore();
    auto edit = page("missing");
    EXPECT_TRUE(edit->notFound());
    // The page does not adopt the unknown id, so a later save has no id under which it could
    // create a product.
    EXPECT_EQ(edit->productId(), "");
    EXPECT_FALSE(edit->canEdit());
    edit->setStoreIds({"marvu-1"});
    // A chosen store is normally enough to allow publishing; here the missing product still
    // forbids it.
    EXPECT_FALSE(edit->canPublish());
    QSignalSpy notices(edit.get(), &ProductEditController::notice);
    await(edit->saveLocal());
    await(edit->addPhoto(photo));
    // The save and the photo together give one notice, and neither leaves anything behind.
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first()[0].toString(), "Product not found");
    EXPECT_TRUE(await(database.db().listProducts(std::nullopt)).isEmpty());
    EXPECT_TRUE(edit->media().isEmpty());
}

TEST_F(ProductEdit, AProductThePublishRuleRefusesIsSavedButNotSent) {
    addStore();
    auto edit = page();
    edit->edit(FormField::title, "Canvas tote");
    edit->edit(FormField::category, "Bags");
    edit->setStoreIds({"marvu-1"});
    QSignalSpy notices(edit.get(), &ProductEditController::notice);
    // Publishing saves first and checks the rule afterwards. The new product is therefore stored
    // as ready, although without a photo nothing is sent.
    await(edit->publish());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first()[0].toString(), "Submit failed: Take a photo first");
    EXPECT_TRUE(notices.first()[1].toBool());
    EXPECT_EQ(stored(edit->productId()).status, ProductStatus::ready);
    EXPECT_TRUE(market.requestsTo("POST", "/wp-json/marvu/v1/products").empty());
}

TEST_F(ProductEdit, AiFillsTitleAndDescriptionOnlyAndTryOnSendsTheFirstTwoImages) {
    auto edit = page();
    QSignalSpy notices(edit.get(), &ProductEditController::notice);
    await(edit->runAiRecognize());
    EXPECT_EQ(notices.takeFirst()[0].toString(), "Take a photo first");
    await(edit->addPhoto(photo));
    await(edit->runTryOn());
    // One photo is there by now, and try-on needs a second for the model.
    EXPECT_EQ(notices.takeFirst()[0].toString(), "Try-on needs at least 2 images: product + model");
    await(edit->addPhoto(model));

    edit->edit(FormField::title, "Typed title");
    // This answer has no title, so the typed one stays. Its "desc" fills the description because
    // there is no "description"; the category and brand are not taken over.
    cloud.setRecognition({{"desc", "From desc"}, {"category", "Shoes"}, {"brand", "Nike"}});
    await(edit->runAiRecognize());
    EXPECT_EQ(edit->text(FormField::title), "Typed title");
    EXPECT_EQ(edit->text(FormField::description), "From desc");
    EXPECT_EQ(edit->text(FormField::category), "");
    EXPECT_EQ(edit->text(FormField::brand), "");
    // When both keys are present, "description" wins over "desc". A recognised title does replace
    // a typed one.
    cloud.setRecognition({{"title", "Red shoe"}, {"description", "Leather"}, {"desc", "no"}});
    await(edit->runAiRecognize());
    EXPECT_EQ(edit->text(FormField::title), "Red shoe");
    EXPECT_EQ(edit->text(FormField::description), "Leather");

    await(edit->runTryOn());
    // The recognitions in between may have added notices of their own, so the last one is taken.
    EXPECT_EQ(notices.takeLast()[0].toString(), "Try-on task submitted");
    const auto sent = cloud.requestsTo("POST", "/api/v1/ai/tryon").at(0).json();
    const auto base64Of = [](const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll().toBase64().toStdString();
    };
    // Position decides the role: the first image is sent as the garment and the second as the
    // model, each as the base64 of the stored file.
    EXPECT_EQ(sent["garment_image"], base64Of(edit->media().at(0).localPath));
    EXPECT_EQ(sent["model_image"], base64Of(edit->media().at(1).localPath));

    // A server error must leave the form as it was and end the busy state, or the page would stay
    // locked.
    cloud.fault("POST /api/v1/ai/recognize", {.status = 500, .body = "{}"});
    await(edit->runAiRecognize());
    EXPECT_TRUE(notices.takeLast()[0].toString().startsWith("Recognition failed: "));
    EXPECT_EQ(edit->text(FormField::title), "Red shoe");
    EXPECT_FALSE(edit->busy());
}

TEST_F(ProductEdit, ThePagesScaleSetsTheWeightAndPublishWaitsForAStore) {
    addStore();
    // The ports are listed before the screen is built, so that its box has them to show.
    serial->listed = {"ttyUSB0", "ttyUSB1"};
    ProductEditScreen screen(registry, std::nullopt);
    ProductEditController& edit = *screen.controller();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.storeChecks()->boxes().size() == 1; }));
    EXPECT_EQ(screen.storeChecks()->boxes()[0]->text(), "Market (MARVU)");
    EXPECT_FALSE(screen.storeChecks()->boxes()[0]->isChecked());
    EXPECT_FALSE(screen.publishButton()->isEnabled());
    // The button follows the chosen stores at once, in both directions, without a reload.
    edit.setStoreIds({"marvu-1"});
    EXPECT_TRUE(screen.publishButton()->isEnabled());
    edit.setStoreIds({});
    EXPECT_FALSE(screen.publishButton()->isEnabled());

    // The shown first port counts as chosen.
    EXPECT_EQ(screen.portBox()->currentText(), "ttyUSB0");
    EXPECT_TRUE(screen.connectButton()->isEnabled());
    QTest::mouseClick(screen.connectButton(), Qt::LeftButton);
    EXPECT_TRUE(edit.scaleOpen());
    // The line is read when the scheduler runs, so the chunk waits until runAll. Of its two
    // numbers the first is taken as the weight: 2.500 gives 2.5 lb.
    serial->line->chunks.push_back("+ 2.500 0.000lb\r\n");
    scheduler->runAll();
    EXPECT_EQ(edit.weight(), 2.5);
    EXPECT_EQ(screen.weightLine()->text(), "Weight: 2.5 lb");
    // The shown weight follows the unit.
    edit.setWeightUnit("kg");
    // Changing the unit converts the weight already shown: 2.5 lb × 0.453592 = 1.13398 kg. Going
    // back to lb must give 2.5 again, within rounding.
    EXPECT_NEAR(edit.weight(), 2.5 * 0.453592, 1e-9);
    edit.setWeightUnit("lb");
    EXPECT_NEAR(edit.weight(), 2.5, 1e-9);
    edit.setWeightUnit("kg");
    // The scale still reports pounds while the page is set to kg, so the reading is converted on
    // arrival: 1 lb becomes 0.453592 kg.
    serial->line->chunks.push_back("+ 1.000 0.000lb\r\n");
    scheduler->runAll();
    EXPECT_NEAR(edit.weight(), 0.453592, 1e-9);
    edit.disconnectScale();
    // Disconnecting has to close the port itself, not merely stop reading from it.
    EXPECT_FALSE(serial->line->open);
}

TEST_F(ProductEdit, AProductWhoseStoreWasRemovedSaysSoAndCannotBePublished) {
    LocalProduct product = makeProduct("p-1", "S1", 1000, "Canvas tote");
    product.storeConnectionId = "gone";
    await(database.db().upsertProduct(product));
    addStore();
    ProductEditScreen screen(registry, QString("p-1"));
    await(screen.controller()->load());
    // One box is the store that exists; the other stands for the id the product still carries, so
    // the operator can see and untick it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.storeChecks()->boxes().size() == 2; }));
    EXPECT_EQ(screen.storeChecks()->boxes()[1]->text(), "Removed store");
    EXPECT_TRUE(screen.storeChecks()->boxes()[1]->isChecked());
    // A ticked store is not enough for publishing when that store no longer exists.
    EXPECT_FALSE(screen.publishButton()->isEnabled());
    // Unticking it by a click asks the page for the change.
    screen.storeChecks()->boxes()[1]->click();
    EXPECT_TRUE(screen.controller()->storeIds().isEmpty());
    screen.controller()->setStoreIds({"marvu-1"});
    EXPECT_TRUE(screen.publishButton()->isEnabled());
    // The box for the removed store goes once the product no longer refers to it.
    EXPECT_EQ(screen.storeChecks()->boxes().size(), 1);
}

TEST_F(ProductEdit, SoldHereEndsTheListingThroughTheQueueAndSaysWhereItLay) {
    addStore();
    LocalProduct product = makeProduct("p-1", "S1", 1000, "Canvas tote");
    product.category = "Bags";
    product.locationCode = "A002";
    await(database.db().upsertProduct(product));
    // Without a photo the publish below would be refused, and there would be no listing for the
    // sale to end.
    await(database.db().insertMedia({"m-1", "p-1", "photo", photo, {}, 0}));
    ProductEditScreen screen(registry, QString("p-1"));
    await(screen.controller()->load());
    screen.controller()->setStoreIds({"marvu-1"});
    await(screen.controller()->publish());
    auto* sold = screen.findChild<QPushButton*>("editSoldHere");
    ASSERT_NE(sold, nullptr);
    // Taking no focus on a click leaves the keyboard where it was, for the next scan.
    EXPECT_EQ(sold->focusPolicy(), Qt::NoFocus);
    QSignalSpy notices(screen.controller(), &ProductEditController::notice);
    sold->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices.takeFirst()[0].toString(), "Sold here — shelf A002");
    // The single unit is gone, so the product counts as sold in the catalogue before the
    // marketplace has heard of it.
    EXPECT_EQ(stored("p-1").status, ProductStatus::sold);
    // The queue ends the marketplace listing.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return market.products().begin()->second["stock_quantity"] == 0; }, 20000));
    // A second click finds stock 0 and is refused, so one item cannot be sold twice from the page.
    sold->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices.first()[0].toString(), "Nothing left to sell: its stock is 0");
}

namespace {

// Gives the answer through a task that is already finished, standing in for a dialog. The
// parameter is taken by value, so the coroutine frame holds its own copy.
QCoro::Task<EditConflictAnswer> answerWith(EditConflictAnswer answer) {
    co_return answer;
}

} // namespace

// Another desk saves the product while the page edits it: the page's save asks, showing the
// fields the two disagree on, and does what the operator chose.
TEST_F(ProductEdit, ASaveOverAnotherDesksEditAsksAndDoesWhatTheOperatorChose) {
    struct Case {
        EditConflictAnswer answer;
        const char* storedTitle;
        const char* pageTitle;
    };
    // Keep mine overwrites the stored title, take theirs overwrites the page's, and leave touches
    // neither, so the two still differ.
    const std::vector<Case> cases{{EditConflictAnswer::keepMine, "Mine", "Mine"},
                                  {EditConflictAnswer::takeTheirs, "Theirs", "Theirs"},
                                  {EditConflictAnswer::leave, "Theirs", "Mine"}};
    for (const Case& c : cases) {
        // Names the answer in any failure message, since the same checks run for each case.
        SCOPED_TRACE(static_cast<int>(c.answer));
        await(database.db().upsertProduct(makeProduct("p-1", "S1", 1000, "Canvas tote")));
        auto controller = page(QString("p-1"));
        QList<EditConflictQuestion> asked;
        controller->setConflictAsker([&](EditConflictQuestion question) {
            asked << question;
            return answerWith(c.answer);
        });
        // The page has already loaded its copy, so this write makes that copy out of date, as
        // another desk's save would.
        LocalProduct elsewhere = stored("p-1");
        elsewhere.title = "Theirs";
        await(database.db().upsertProduct(elsewhere));

        controller->edit(FormField::title, "Mine");
        await(controller->saveLocal());
        ASSERT_EQ(asked.size(), 1);
        // The title is the one field on which the versions differ, so the question holds a single
        // row.
        ASSERT_EQ(asked.first().rows.size(), 1);
        EXPECT_EQ(asked.first().rows.first().field, "Product name");
        EXPECT_EQ(asked.first().rows.first().mine, "Mine");
        EXPECT_EQ(asked.first().rows.first().theirs, "Theirs");
        EXPECT_EQ(stored("p-1").title, c.storedTitle);
        EXPECT_EQ(controller->text(FormField::title), c.pageTitle);
        // After keep mine or take theirs the page holds the stored version: its next save asks
        // nothing. Left, it asks again.
        controller->edit(FormField::title, "Later");
        await(controller->saveLocal());
        // After leave the page still rests on its old copy, so the second save meets the same
        // conflict and asks again: 2 questions instead of 1.
        EXPECT_EQ(asked.size(), c.answer == EditConflictAnswer::leave ? 2 : 1);
        // The next case reuses the id and has to start without this one's edits.
        await(database.db().deleteProduct("p-1"));
    }
}

// The question as the operator meets it on the page: the differences only after "See both",
// a scan typed meanwhile choosing nothing, and Keep mine saving the page's edit.
TEST_F(ProductEdit, TheConflictQuestionShowsBothAndAScanChoosesNothing) {
    await(database.db().upsertProduct(makeProduct("p-1", "S1", 1000, "Canvas tote")));
    ProductEditScreen screen(registry, QString("p-1"));
    screen.resize(1000, 800);
    screen.show();
    await(screen.controller()->load());
    LocalProduct elsewhere = stored("p-1");
    elsewhere.title = "Theirs";
    await(database.db().upsertProduct(elsewhere));
    screen.controller()->edit(FormField::title, "Mine");

    // The save is started but not awaited: it stays suspended until the question is answered,
    // which happens further down in this same function.
    auto saving = screen.controller()->saveLocal();
    const auto dialog = [&] { return screen.findChild<QWidget*>("editConflictDialog"); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() != nullptr && dialog()->isVisible(); }));
    auto* both = dialog()->findChild<QWidget*>("editConflictComparison");
    ASSERT_NE(both, nullptr);
    // The comparison already exists but is hidden, so its visibility is checked and not its
    // presence.
    EXPECT_FALSE(both->isVisible());
    dialog()->findChild<QPushButton*>("editConflictSeeBoth")->click();
    EXPECT_TRUE(both->isVisible());
    EXPECT_EQ(both->findChild<QLabel*>("editConflictMine:1")->text(), "Mine");
    EXPECT_EQ(both->findChild<QLabel*>("editConflictTheirs:1")->text(), "Theirs");

    // The keys go to whichever widget has the focus, as a scanner's would. If a choice had it,
    // Return could press that button.
    QTest::keyClicks(screen.focusWidget() != nullptr ? screen.focusWidget() : &screen, "S1");
    QTest::keyClick(screen.focusWidget() != nullptr ? screen.focusWidget() : &screen,
                    Qt::Key_Return);
    QCoreApplication::processEvents();
    // The dialog is still there and the other desk's title still stored, so the scan neither
    // answered nor closed the question.
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(stored("p-1").title, "Theirs");

    dialog()->findChild<QPushButton*>("editConflictKeepMine")->click();
    // The click released the suspended save; awaiting it makes sure that the write is done before
    // the product is read.
    await(std::move(saving));
    EXPECT_EQ(stored("p-1").title, "Mine");
}

// A product whose photo the media folder does not hold (a shared folder that is away): the page
// says so when it opens the product.
TEST_F(ProductEdit, AProductWhoseFilesCannotBeReadSaysSo) {
    await(database.db().upsertProduct(makeProduct("p-1", "S1", 1000, "Canvas tote")));
    await(database.db().insertMedia({"m-1", "p-1", "photo", photo, {}, 0}));
    // No file is ever made under this name, while m-1 points at a real picture: one of the two
    // cannot be read.
    await(database.db().insertMedia({"m-2", "p-1", "photo", home.filePath("gone.jpg"), {}, 1}));
    // The controller is built by hand because page() would finish loading before a spy could be
    // attached, and the notice comes during the load.
    ProductEditController controller(registry, QString("p-1"));
    QSignalSpy notices(&controller, &ProductEditController::notice);
    await(controller.load());
    // The missing file is reported in one notice, marked as an error, and the load still
    // completes.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first()[0].toString().startsWith(
        "1 of this product's photos and videos cannot be read from the media folder"));
    EXPECT_TRUE(notices.first()[1].toBool());
}
