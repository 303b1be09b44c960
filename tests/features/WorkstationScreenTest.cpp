/*
 * Drives the workstation page through its own buttons and fields, and through its controller where
 * a widget would only add delay. The results are then checked in the form, in the activity log, in
 * the local catalogue and in the requests the fakes received. Catalogue rows, stores and settings
 * are mostly put in place before the page opens, because the page reads them as it starts. Delays
 * stand still until the scheduler is run by hand, and work on the event loop is awaited by
 * polling. A submit asks its questions in dialogs, so a publish is started first, its dialog
 * answered next and the task awaited last.
 */
#include "features/WorkstationFixture.h"
#include "features/workstation/widgets/ScalePanel.h"
#include "providers/AuthProviders.h"
#include "providers/ScaleProviders.h"
#include "services/ScaleService.h"
#include "support/CatalogWrites.h"
#include "support/Started.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace tessivane;
using namespace tessivane::test;
using namespace std::chrono_literals;

// Follows one product from camera and scale to the saved row with no store chosen, then checks
// what the cleared form keeps.
TEST_F(Workstation, ANewProductIsSavedLocallyAndTheFormKeepsPriceCategoryAndSize) {
    // The settings are changed before the page opens, since the settings provider hands out this
    // object's value when it is first read.
    settings = settings.copyWith({.weightUnit = "kg"});
    open();
    EXPECT_TRUE(logged("Workstation ready"));
    // The photo from the photo camera, through the form's button.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The camera comes up through scheduled delays, so each poll has to run them; waiting
        // alone would never bring a live picture.
        scheduler->runShorterThan(1s);
        return screen->photoPanel()->controller()->hasLiveCamera();
    }));
    button("1: Photo")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ws().images().size() == 1; }));

    // A reading of 1.5 lb in kilograms, applied by the weigh button.
    serial->listed = {"COM3"};
    // The same registry serves the page, so a reading fed into this service is the one the weigh
    // button applies.
    const auto scale = registry.read(scaleServiceProvider);
    scale->open("COM3");
    scale->_ingest("+ 1.500 0.000lb\r\n");
    button("4: Weighing (optional)")->click();
    // 1.5 lb × 0.453592 is 0.680388 kg. The controller keeps the full value, while the log and the
    // label round it to 0.68.
    EXPECT_DOUBLE_EQ(ws().weight(), 1.5 * 0.453592);
    EXPECT_TRUE(logged("Weight applied 0.68 kg"));
    EXPECT_EQ(screen->form()->findChild<QLabel*>("weightValue")->text(), "0.68 kg");

    // The camera's photo is dropped so that the count is known: fillProduct adds one photo and the
    // next call another, which makes the two media rows expected below.
    ws().clearImages();
    fillProduct("SKU-9", "Blue canvas shoe");
    ws().onPhoto(photo);
    // submit() answers exactly one dialog. That works here because weight and location are both
    // filled, so no warning comes before the summary.
    const QString summary = submit();
    EXPECT_EQ(summary, "Submit this new product?\n\nName: Blue canvas shoe\nSKU: SKU-9\n"
                       "Location: A002\nSale price: 12.50 USD\nMSRP: 20.00 USD\nStock: 1\n"
                       "Stores: none: saved on this computer only");

    const auto saved = rows();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].sku, "SKU-9");
    EXPECT_EQ(saved[0].locationCode, "A002");
    EXPECT_EQ(saved[0].price, 12.5);
    EXPECT_EQ(saved[0].msrp, 20);
    EXPECT_EQ(saved[0].weightUnit, "kg");
    // fillProduct applied 1.5 lb again, and the row holds the unrounded kilograms, not the 0.68 on
    // the label.
    EXPECT_DOUBLE_EQ(saved[0].weight, 1.5 * 0.453592);
    EXPECT_EQ(saved[0].status, ProductStatus::ready);
    EXPECT_EQ(saved[0].storeConnectionId, std::nullopt);
    EXPECT_EQ(await(database.db().listMedia(saved[0].id)).size(), 2);
    EXPECT_TRUE(logged("Saved locally: Blue canvas shoe"));
    EXPECT_TRUE(logged("Saved locally (no store selected — not published to shop)"));

    // Cleared for the next product, keeping price, MSRP, category and size.
    auto* alert = screen->form()->findChild<SubmitAlertBox*>();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_FALSE(alert->isError());
    EXPECT_EQ(screen->form()->skuField()->text(), "");
    EXPECT_EQ(ws().text(FormField::title), "");
    // The form keeps the text as it was typed, "12.50", although the row stores the number 12.5.
    EXPECT_EQ(ws().text(FormField::price), "12.50");
    EXPECT_EQ(ws().text(FormField::msrp), "20");
    EXPECT_EQ(ws().text(FormField::category), "Clothing & Apparel > Shoes");
    EXPECT_EQ(ws().text(FormField::size), "M");
    EXPECT_TRUE(ws().media().isEmpty());
    // The form already has a fresh product id, so the next submit makes a row of its own and does
    // not overwrite this one.
    EXPECT_NE(ws().productId(), saved[0].id);
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->form()->scanField()->hasFocus(); }));
}

// Holds the marketplace's answer back to separate the two halves of a submit: saving and queueing,
// which the operator waits for, and sending, which runs on its own.
TEST_F(Workstation, ASubmitFreesThePageBeforeTheStoreAnswersAndTheListingFollows) {
    addStore();
    open();
    fillProduct("MK-1", "Marketplace lamp");
    tickStore("Market (MARVU)");
    EXPECT_EQ(ws().storeIds(), QStringList{"marvu-1"});
    // The counter is set up just before the submit, so the counts below belong to the submit and
    // the sending that follows it.
    CatalogWrites writes(database.path());
    // The marketplace makes the product and keeps its answer back.
    market.fault("POST /wp-json/marvu/v1/products",
                 {.times = 1, .held = true, .afterHandling = true, .ownAnswer = true});
    // This returns although the marketplace is still silent, because the awaited task ends once
    // the product is saved and queued.
    submit();

    // Saved and queued: the form is free for the next product while the store holds on.
    EXPECT_FALSE(ws().busy());
    EXPECT_EQ(ws().text(FormField::title), "");
    EXPECT_EQ(ws().storeIds(), QStringList{"marvu-1"});
    EXPECT_FALSE(
        screen->findChild<QScrollArea*>()->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto* alert = screen->form()->findChild<SubmitAlertBox*>();
    EXPECT_EQ(alert->message(), "“Marketplace lamp” saved; queued for Market");
    EXPECT_TRUE(logged("“Marketplace lamp” saved; queued for Market"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged("Market: sending “Marketplace lamp”…"); }));
    EXPECT_EQ(alert->message(), "Market: sending “Marketplace lamp”…");
    // The row stays ready while the product is being sent; it turns published only when the
    // store's answer has been recorded.
    EXPECT_EQ(rows()[0].status, ProductStatus::ready);

    // The answer must be let out before sent() is called, because the queue cannot empty while it
    // waits for that answer.
    market.release();
    ASSERT_TRUE(sent());
    // Saved once, the outcome recorded once: the row and its media list are written once
    // each, then only the listing's outcome and the uploaded photo's address.
    EXPECT_EQ(writes.count("products", "INSERT"), 1);
    EXPECT_EQ(writes.count("products", "UPDATE"), 1);
    EXPECT_EQ(writes.count("media", "INSERT"), 1);
    EXPECT_EQ(writes.count("media", "UPDATE"), 1);
    EXPECT_EQ(writes.count("media", "DELETE"), 0);
    const auto saved = rows();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].status, ProductStatus::published);
    EXPECT_FALSE(saved[0].remoteId.isEmpty());
    // The row's remote id is the marketplace's own key for the product, which is how later updates
    // find it.
    EXPECT_EQ(market.products().count(saved[0].remoteId.toStdString()), 1u);
    const auto media = await(database.db().listMedia(saved[0].id));
    ASSERT_EQ(media.size(), 1);
    EXPECT_TRUE(media[0].remoteUrl.startsWith(market.baseUrl() + "/files/"));
    // A category the store lacks does not stop the listing; it is only added as a remark to the
    // success message, and the box stays free of error.
    const QString listed = "Market: “Marketplace lamp” listed (" + saved[0].remoteId +
                           ") — Listed without a category: the store has none called \"Clothing "
                           "& Apparel > Shoes\"";
    EXPECT_TRUE(logged(listed)) << logLines().join("\n").toStdString();
    EXPECT_EQ(alert->message(), listed);
    EXPECT_FALSE(alert->isError());
}

// Takes one SKU through both answers to a conflict. Update writes to the row that was found, while
// copy makes a new row under a numbered SKU.
TEST_F(Workstation, ALocalSkuIsLoadedAndEitherUpdatedOrCopied) {
    LocalProduct existing = makeProduct("p-1", "A1", 1000, "Old lamp");
    // An unlikely creation time, so that finding 777 again after the update shows it was carried
    // over and not set anew.
    existing.createdAt = 777;
    existing.stock = 7;
    existing.price = 12;
    existing.category = "Garden & Kitchen > Decoration";
    await(database.db().upsertProduct(existing));
    await(database.db().replaceMediaForProduct("p-1", {{.id = "m-1",
                                                        .productId = "p-1",
                                                        .type = "photo",
                                                        .localPath = photo,
                                                        .remoteUrl = "",
                                                        .sortOrder = 0}}));
    open();
    // The check finds the SKU in the catalogue, fills the form from that row and holds the
    // conflict until the operator chooses what to do.
    typeSku("A1");
    EXPECT_TRUE(logged("Loaded existing SKU product"));
    EXPECT_TRUE(ws().skuConflictHeld());
    EXPECT_EQ(ws().productId(), "p-1");
    // A loaded price is written with at least one decimal, so 12 becomes "12.0".
    EXPECT_EQ(ws().text(FormField::price), "12.0");
    // While the product is about to be copied the stock starts at 1, not at the 7 of the original.
    EXPECT_EQ(ws().text(FormField::stock), "1");
    EXPECT_EQ(ws().media().size(), 1);
    EXPECT_NE(button("Submit new"), nullptr);

    // Update: the same row, its creation time kept.
    ws().onSkuActionChanged(SkuExistAction::update);
    // Choosing update brings back the row's own stock of 7, because the form now stands for that
    // product and not for a new one.
    EXPECT_EQ(ws().text(FormField::stock), "7");
    EXPECT_NE(button("Update product"), nullptr);
    type(screen->form()->findChild<QLineEdit*>("titleField"), "New lamp");
    type(screen->form()->scanField(), "B1");
    // Weight and location have to be set before submit(), or the warning dialog would take its
    // single answer and the summary would be left waiting.
    ws().applyScaleWeight(2);
    EXPECT_TRUE(submit().startsWith("Save changes to this product?"));
    auto saved = rows();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].id, "p-1");
    EXPECT_EQ(saved[0].createdAt, 777);
    EXPECT_EQ(saved[0].title, "New lamp");

    // Copy: A1-1 is taken locally, so the copy becomes A1-2 with copies of the media.
    await(database.db().upsertProduct(makeProduct("p-2", "A1-1", 500)));
    typeSku("A1");
    ASSERT_TRUE(ws().skuConflictHeld());
    // The update chosen for the previous submit does not carry over; a newly found conflict starts
    // with copy again.
    EXPECT_EQ(ws().skuAction(), SkuExistAction::copy);
    ws().applyScaleWeight(2);
    type(screen->form()->scanField(), "B1");
    submit();
    EXPECT_TRUE(logged("Copied as new product SKU=A1-2"));
    saved = rows();
    // The three rows are the original, the one that took A1-1 and the new copy; the original is
    // not renamed or replaced.
    ASSERT_EQ(saved.size(), 3);
    const auto copy = std::find_if(saved.begin(), saved.end(),
                                   [](const LocalProduct& p) { return p.sku == "A1-2"; });
    ASSERT_NE(copy, saved.end());
    EXPECT_NE(copy->id, "p-1");
    EXPECT_EQ(copy->title, "New lamp");
    const auto copied = await(database.db().listMedia(copy->id));
    ASSERT_EQ(copied.size(), 1);
    // The copied media row has an id of its own but points to the same file on disk, so two
    // products now share one photo file.
    EXPECT_NE(copied[0].id, "m-1");
    EXPECT_EQ(copied[0].localPath, photo);
    EXPECT_EQ(await(database.db().listMedia("p-1")).size(), 1);
}

// The catalogue alone would give A1-2, since only A1-1 is taken there. The marketplace has numbers
// up to A1-3, so the copy has to become A1-4.
TEST_F(Workstation, ACopyTakesTheHigherNumberOfTheCatalogueAndTheMarketplace) {
    addStore();
    for (const char* sku : {"A1-1", "A1-2", "A1-3"}) {
        market.addProduct(sku, {{"name", "x"}});
    }
    await(database.db().upsertProduct(makeProduct("p-1", "A1", 1000, "Lamp")));
    await(database.db().upsertProduct(makeProduct("p-2", "A1-1", 900)));
    open();
    typeSku("A1");
    ASSERT_TRUE(ws().skuConflictHeld());
    // The catalogue row has no media, and a submit without a photo is refused before any numbering
    // takes place.
    ws().onPhoto(photo);
    // Saved locally only: the marketplace is asked for the numbering all the same.
    ws().setStoreIds({});
    type(screen->form()->scanField(), "C3");
    ws().applyScaleWeight(1);
    // The category is a required field, so it is chosen here to let the submit get as far as the
    // copy.
    choose("categoryChoice", "Others");
    submit();
    EXPECT_TRUE(logged("Copied as new product SKU=A1-4")) << logLines().join("\n").toStdString();
}

// Builds a form from a marketplace product that the catalogue does not know, in kilograms and then
// in pounds, and ends by updating that same marketplace product.
TEST_F(Workstation, ASkuOnlyOnTheMarketplaceIsBuiltFromItsProduct) {
    addStore();
    // The product below names only category 11. The form has to follow its parent, 10, and decode
    // the entity to arrive at "Clothing & Apparel > Shoes".
    market.categories =
        FakeStore::Json::array({{{"id", 10}, {"name", "Clothing &amp; Apparel"}, {"parent", 0}},
                                {{"id", 11}, {"name", "Shoes"}, {"parent", 10}}});
    market.addBrand(5, "Northwind &amp; Co");
    const std::string image = market.addObject("shoe.jpeg", "image/jpeg", "JPEGBYTES");
    // The second picture has an ending that is not a usual image suffix, which is why its cached
    // file is expected to end in .bin below.
    const std::string odd = market.addObject("shoe.image", "image/jpeg", "MORE");
    market.addProduct(
        "MV-9", {{"name", "Trail shoe"},
                 {"regular_price", "59.9"},
                 {"weight", "32"},
                 {"stock_quantity", "3"},
                 {"categories", FakeStore::Json::array({11})},
                 {"brand", "5"},
                 {"images", FakeStore::Json::array(
                                {{{"src", image}}, {{"src", odd}}, {{"src", "/etc/hostname"}}})}});
    settings = settings.copyWith({.weightUnit = "kg"});
    open();
    typeSku("MV-9");
    ASSERT_TRUE(ws().skuConflictHeld());
    EXPECT_EQ(ws().text(FormField::title), "Trail shoe");
    // The marketplace gives one price, "59.9". It is written with two decimals and fills MSRP as
    // well, since the product has no separate one.
    EXPECT_EQ(ws().text(FormField::price), "59.90");
    EXPECT_EQ(ws().text(FormField::msrp), "59.90");
    // The marketplace holds 3 in stock, but the form starts at 1 because a found product is first
    // treated as one to copy.
    EXPECT_EQ(ws().text(FormField::stock), "1");
    EXPECT_EQ(ws().text(FormField::category), "Clothing & Apparel > Shoes");
    EXPECT_EQ(ws().text(FormField::brand), "Northwind & Co");
    // The marketplace weight is in ounces: 32 × 0.028349523125 is about 0.9072 kg, shown as 0.91.
    EXPECT_DOUBLE_EQ(ws().weight(), 32 * 0.028349523125);
    EXPECT_EQ(screen->form()->findChild<QLabel*>("weightValue")->text(), "0.91 kg");
    // Nobody ticked a store; the one where the product was found is chosen by the check.
    EXPECT_EQ(ws().storeIds(), QStringList{"marvu-1"});
    ASSERT_EQ(ws().media().size(), 3);
    // An address that could not be fetched stays an address: never a local file to publish.
    EXPECT_EQ(ws().media()[2].localPath, "");
    EXPECT_EQ(ws().media()[2].remoteUrl, "/etc/hostname");
    const LocalMedia first = ws().media()[0];
    EXPECT_EQ(first.remoteUrl.toStdString(), image);
    EXPECT_TRUE(first.localPath.contains("remote_cache"));
    EXPECT_TRUE(QFileInfo(first.localPath).fileName().startsWith("sku-photo-0-"));
    EXPECT_TRUE(first.localPath.endsWith(".jpeg"));
    QFile cached(first.localPath);
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    // The bytes are compared as well, so a cache file that was created but left empty would not
    // pass.
    EXPECT_EQ(cached.readAll(), "JPEGBYTES");
    EXPECT_TRUE(ws().media()[1].localPath.endsWith(".bin"));
    // Only one product was added, so the first entry of the map is the one the conflict has to
    // name.
    const QString remoteId = QString::number(market.products().begin()->second["id"].get<int>());
    EXPECT_EQ(ws().skuConflict()->remoteId, remoteId);

    // In pounds the same product weighs 2.00 lb.
    window.reset();
    settings = settings.copyWith({.weightUnit = "lb"});
    // The first page has already read the settings as kilograms. Without this the provider could
    // go on serving that value and the second page would not see pounds.
    registry.invalidate(settingsProvider);
    open();
    typeSku("MV-9");
    // 32 ounces at 16 to the pound are exactly 2 lb.
    EXPECT_DOUBLE_EQ(ws().weight(), 2.0);
    EXPECT_EQ(screen->form()->findChild<QLabel*>("weightValue")->text(), "2.00 lbs");

    // Updated, the marketplace's own product is this product's listing: updated in place, its
    // pictures named by the addresses it has.
    ws().onSkuActionChanged(SkuExistAction::update);
    type(screen->form()->scanField(), "A002");
    // Counted before the submit, so that the equal count afterwards shows no picture was uploaded
    // a second time.
    const size_t objects = market.objects().size();
    submit();
    ASSERT_TRUE(sent());
    // Not one product may be created: a POST here would leave the marketplace with two products
    // for one SKU.
    EXPECT_TRUE(market.requestsTo("POST", "/wp-json/marvu/v1/products").empty());
    ASSERT_EQ(market.requestsTo("PUT", "/wp-json/marvu/v1/products/").size(), 1u);
    EXPECT_EQ(market.requestsTo("PUT", "/wp-json/marvu/v1/products/")[0].path,
              "/wp-json/marvu/v1/products/" + remoteId.toStdString());
    EXPECT_EQ(market.objects().size(), objects);
    // The catalogue now has a listing that carries the marketplace's existing id, so the two sides
    // are linked from here on.
    const QList<Listing> listings = await(database.db().listListings(std::nullopt));
    ASSERT_EQ(listings.size(), 1);
    EXPECT_EQ(listings[0].remoteId, remoteId);
    EXPECT_EQ(listings[0].status, ListingStatus::listed);
}

// Goes through the checks in the order a submit makes them: photo first, then required fields,
// then warnings the operator may override. None of the three attempts may leave a row.
TEST_F(Workstation, ValidationAndWarningsStopASubmitAndSaveNothing) {
    open();
    type(screen->form()->findChild<QLineEdit*>("titleField"), "Lamp");
    auto publishing = ws().publish();
    // Other things are missing too, but only the first failed check is reported.
    EXPECT_EQ(answer(true), "Take a photo first");
    await(std::move(publishing));

    ws().onPhoto(photo);
    // The title is four characters long with its spaces but only two without them, so it falls
    // short of the minimum of three.
    type(screen->form()->findChild<QLineEdit*>("titleField"), " Ab ");
    choose("categoryChoice", "Others");
    publishing = ws().publish();
    EXPECT_EQ(answer(true), "Please complete required fields: product name (at least 3 "
                            "characters), sale price, MSRP, and category.");
    await(std::move(publishing));

    // Weight 0 and no location: one dialog says both; cancelling saves nothing.
    type(screen->form()->findChild<QLineEdit*>("titleField"), " Abc ");
    // Only the title has changed since the last refusal. "Abc" has just the three characters
    // needed, and the submit now gets as far as the warnings.
    publishing = ws().publish();
    EXPECT_EQ(answer(false), "Weight is 0 and location is empty. Continue submitting?");
    await(std::move(publishing));
    EXPECT_TRUE(logged("Publish cancelled"));
    // A cancelled warning ends the whole flow: no row is written and no further dialog is left
    // open.
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(window->findChild<WsPopup*>(), nullptr);
}

// One product goes to two stores, of which the second refuses once. The success of one must not
// hide the refusal of the other, and Retry must not list again where the product is already
// listed.
TEST_F(Workstation, OneSubmitListsOnEveryChosenStoreAndARefusalIsANoticeWithRetry) {
    addStore();
    FakeMarketplace second;
    await(database.db().insertStore(second.sellerStore("marvu-2", "Second")));
    registry.invalidate(storesProvider);
    // The refusal holds for a single request, so the retry later in the test goes through without
    // any change to the product.
    second.fault(
        "POST /wp-json/marvu/v1/products",
        {.status = 400,
         .body = R"({"code":"rest_invalid_param","message":"Invalid parameter(s): price"})",
         .times = 1});
    open();
    fillProduct("TWO-1", "Two-store lamp");
    tickStore("Market (MARVU)");
    tickStore("Second (MARVU)");
    EXPECT_EQ(ws().storeIds(), (QStringList{"marvu-1", "marvu-2"}));
    EXPECT_TRUE(submit().endsWith("\nStores: Market, Second"));
    // The id is noted now because the form has moved on to the next product, and the listings are
    // looked up by it at the end.
    const QString id = rows()[0].id;
    // The next product goes to the same stores.
    EXPECT_EQ(ws().text(FormField::title), "");
    EXPECT_EQ(ws().storeIds(), (QStringList{"marvu-1", "marvu-2"}));
    ASSERT_TRUE(sent());

    // The refusal in the store's words, in red with Retry, whatever came after it.
    auto* alert = screen->form()->findChild<SubmitAlertBox*>();
    EXPECT_TRUE(alert->isError());
    EXPECT_EQ(alert->message(), "Second: “Two-store lamp” not listed: Invalid parameter(s): price");
    EXPECT_TRUE(logged(alert->message()));
    auto* retry = alert->findChild<QToolButton*>("wsAlertRetry");
    ASSERT_TRUE(retry->isVisible());
    // The button takes no focus, so clicking it leaves the keyboard in the field where the next
    // scan is expected.
    EXPECT_EQ(retry->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(market.products().size(), 1u);
    EXPECT_TRUE(second.products().empty());

    // Sent again: the second store's listing is made, the market's left as it is.
    QTest::mouseClick(retry, Qt::LeftButton);
    // The click gives no task to await, so the listing is first awaited at the store itself; only
    // then is the queue asked whether it has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.products().size() == 1; }));
    ASSERT_TRUE(sent());
    EXPECT_FALSE(alert->isError()) << alert->message().toStdString();
    // Still one product at the first store: the retry sent only what had failed.
    EXPECT_EQ(market.products().size(), 1u);
    for (const Listing& listing : await(database.db().listListings(id))) {
        EXPECT_EQ(listing.status, ListingStatus::listed) << listing.storeConnectionId.toStdString();
    }
}

// A refused product is marked as failed with the store's reason, and the next product goes through
// while the message about the first stays up.
TEST_F(Workstation, AFailureDoesNotHoldTheNextProductAndStaysInSight) {
    addStore();
    market.fault("POST /wp-json/marvu/v1/products",
                 {.status = 400,
                  .body = R"({"code":"rest_invalid_param","message":"Invalid parameter(s): sku"})",
                  .times = 1});
    open();
    fillProduct("F-1", "Failing lamp");
    tickStore("Market (MARVU)");
    submit();
    ASSERT_TRUE(sent());
    auto* alert = screen->form()->findChild<SubmitAlertBox*>();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(alert->isError());
    EXPECT_TRUE(alert->message().contains("Invalid parameter(s): sku"))
        << alert->message().toStdString();
    const auto failed = rows();
    ASSERT_EQ(failed.size(), 1);
    // The reason is stored with the row as well, so it does not depend on the alert box still
    // showing it.
    EXPECT_EQ(failed[0].status, ProductStatus::failed);
    EXPECT_TRUE(failed[0].lastError.contains("Invalid parameter(s): sku"));

    // The next product is saved and listed; the failure is still what the box shows.
    const QString shown = alert->message();
    // No store is ticked here, because the choice made for the first product is still in the form.
    fillProduct("F-2", "Second lamp");
    submit();
    ASSERT_TRUE(sent());
    // F-1 was refused and F-2 accepted, which leaves one product at the marketplace.
    EXPECT_EQ(market.products().size(), 1u);
    // The success of F-2 must not replace the failure, or the operator could miss that F-1 was
    // never listed.
    EXPECT_EQ(alert->message(), shown);
    EXPECT_TRUE(alert->isError());
    EXPECT_EQ(ws().text(FormField::title), "");
}

// Runs recognition without a photo, with a good answer and with a refused session, and checks what
// each leaves in the form.
TEST_F(Workstation, AiFillsTheFormFromTheCloudAndShowsItsFailure) {
    open();
    button("3: AI image (optional)")->click();
    EXPECT_TRUE(logged("Take a photo first"));
    EXPECT_TRUE(screen->form()->findChild<SubmitAlertBox*>()->isError());

    // Set beforehand because the answer below has an empty category: an empty value must not wipe
    // out what the operator chose.
    ws().edit(FormField::category, "Others");
    // The video is added first so that the photo is not the first of the media; the file behind it
    // does not matter here.
    ws().onVideo(photo);
    ws().onPhoto(photo);
    // Only the first line of the judgement becomes the title, so "Red shoe" is expected without
    // "worn twice".
    cloud.setRecognition({{"judgement", "Red shoe\nworn twice"},
                          {"desc", "A red shoe"},
                          {"category", ""},
                          {"brand", "Velmora"}});
    // The busy text is gone again by the time the task ends, so it is gathered from the state
    // changes while recognition runs.
    QStringList busy;
    QObject::connect(&ws(), &WorkstationController::stateChanged, [&] {
        if (!screen->header()->busyText().isEmpty()) {
            busy.append(screen->header()->busyText());
        }
    });
    await(ws().runAi());
    EXPECT_EQ(busy.value(0), "AI recognizing…");
    EXPECT_EQ(ws().text(FormField::title), "Red shoe");
    EXPECT_EQ(screen->form()->findChild<QLineEdit*>("titleField")->text(), "Red shoe");
    EXPECT_EQ(ws().text(FormField::description), "A red shoe");
    EXPECT_EQ(ws().text(FormField::category), "Others");
    EXPECT_EQ(ws().text(FormField::brand), "Velmora");
    EXPECT_TRUE(logged("AI recognize done"));
    EXPECT_FALSE(screen->form()->findChild<SubmitAlertBox*>()->isVisible());
    // The photo is sent, not the video before it, in the settings' language.
    const auto sent = cloud.requestsTo("POST", "/api/v1/ai/recognize").at(0).json();
    EXPECT_EQ(sent["lang"], settings.aiRecognizeLang.toStdString());

    cloud.fault("POST /api/v1/ai/recognize",
                {.status = 401, .body = R"({"error":"invalid_token"})"});
    await(ws().runAi());
    auto* alert = screen->form()->findChild<SubmitAlertBox*>();
    EXPECT_TRUE(alert->isError());
    EXPECT_EQ(alert->message(), "Recognition failed: Cloud session invalid");
    EXPECT_TRUE(logged("Recognition failed: Cloud session invalid"));
    // A failed recognition leaves the fields from the earlier one as they were and frees the page
    // again.
    EXPECT_EQ(ws().text(FormField::title), "Red shoe");
    EXPECT_FALSE(ws().busy());
}

// A SKU check asks every store over the network, so typing must not start one per key, and a
// conflict already found must not be looked up again.
TEST_F(Workstation, QuickKeystrokesRunOneSkuCheckAndAHeldConflictIsNotAskedAgain) {
    addStore();
    market.addProduct("MV-7", {{"name", "Kettle"}});
    open();
    auto* sku = screen->form()->skuField();
    sku->setFocus();
    // Three keys here and one on the next line give the four delays of 400 ms counted below.
    QTest::keyClicks(sku, "MV-");
    QTest::keyClicks(sku, "7");
    // One debounce of 400 ms per keystroke; only the last one checks.
    EXPECT_EQ(std::count(scheduler->delays.begin(), scheduler->delays.end(), 400ms), 4);
    // All waiting delays are run, yet the marketplace sees one request, with the full "MV-7" and
    // none of the shorter texts.
    scheduler->runAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ws().skuConflictHeld(); }));
    const auto asked = market.requestsTo("GET", "/wp-json/marvu/v1/products/by-sku");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].param("sku"), "MV-7");

    // Asked directly, without the delay, the check still sends nothing, because the conflict for
    // this SKU is already held.
    await(ws().checkSkuConflict());
    EXPECT_EQ(market.requestsTo("GET", "/wp-json/marvu/v1/products/by-sku").size(), 1u);
}

// Opens a product by its id and then sends the running page to an id that does not exist.
TEST_F(Workstation, TheRouteOpensAProductAndAnUnknownIdChangesNothing) {
    // The title is empty on purpose: the log line then names the product by its SKU, R5.
    LocalProduct existing = makeProduct("p-5", "R5", 1000, "");
    existing.price = 12.5;
    existing.stock = 4;
    existing.weight = 3;
    existing.weightUnit = "kg";
    existing.storeConnectionId = "s-9";
    await(database.db().upsertProduct(existing));
    open("p-5");
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged("Loaded product: R5"); }));
    EXPECT_EQ(ws().loadedId(), "p-5");
    EXPECT_EQ(ws().text(FormField::price), "12.5");
    // A product opened by its id shows its own stock, unlike one found by SKU, which starts at 1
    // as a copy.
    EXPECT_EQ(ws().text(FormField::stock), "4");
    EXPECT_EQ(ws().weightUnit(), "kg");
    // No store with this id is in the catalogue, and the form keeps it all the same, so saving
    // does not lose the link.
    EXPECT_EQ(ws().storeIds(), QStringList{"s-9"});
    EXPECT_EQ(screen->form()->skuField()->text(), "R5");
    // Typing over a loaded product's SKU is not a conflict with itself.
    typeSku("R5");
    EXPECT_FALSE(ws().skuConflictHeld());

    screen->setRouteId("missing");
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged("Product not found: missing"); }));
    // The product opened before stays in the form; a failed load must not leave a half-emptied
    // page.
    EXPECT_EQ(ws().productId(), "p-5");
}

// Checks which actions are open to the operator as photos, a video and a recording come and go.
TEST_F(Workstation, ButtonsFollowTheMediaAndTheRecording) {
    // With a limit of one, a single photo is enough to shut both ways of adding another.
    settings = settings.copyWith({.photoLimit = 1});
    open();
    ws().onPhoto(photo);
    EXPECT_FALSE(button("1: Photo")->isEnabled());
    EXPECT_FALSE(button("Import photo")->isEnabled());
    ws().removeMedia(ws().media()[0].id);
    EXPECT_TRUE(button("1: Photo")->isEnabled());

    ws().onVideo(photo);
    EXPECT_FALSE(button("2: Record")->isEnabled());
    EXPECT_FALSE(button("Import video")->isEnabled());
    // A video exists, so a new recording is barred, but the button has to stay enabled while one
    // is running or it could not be stopped.
    ws().setRecording(true);
    ASSERT_NE(button("Stop Record"), nullptr);
    EXPECT_TRUE(button("Stop Record")->isEnabled());
    EXPECT_EQ(button("Stop Record")->tone(), WsActionTone::red);
    ws().setRecording(false);

    // Clearing keeps price, MSRP, category, size and the chosen store.
    ws().edit(FormField::size, "XL");
    // The brand is set as a contrast to the size: it belongs to the single product and has to be
    // gone after clearing.
    ws().edit(FormField::brand, "Sony");
    ws().setStoreIds({"s-1"});
    button("Clear Form")->click();
    EXPECT_EQ(ws().text(FormField::size), "XL");
    EXPECT_EQ(ws().text(FormField::brand), "");
    EXPECT_EQ(ws().storeIds(), QStringList{"s-1"});
    EXPECT_TRUE(logged("Form cleared (kept price/category/size)"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->form()->scanField()->hasFocus(); }));
}

// The page puts a lost focus back into the location field so that the next scan has somewhere to
// land, but it must not pull it out from under a dialog or another field.
TEST_F(Workstation, ALostFocusReturnsToTheLocationFieldButNotUnderAPopup) {
    open();
    auto* title = screen->form()->findChild<QLineEdit*>("titleField");
    title->setFocus();
    // Runs the pending return of the focus. The title field holds the keyboard at this moment, so
    // nothing may move.
    scheduler->runAll();
    EXPECT_TRUE(title->hasFocus());
    // A dialog over the page: the focus stays with the dialog.
    auto publishing = ws().publish();
    // The form is empty, so this is the refusal dialog. It has to be open before the focus is
    // cleared, or the field behind it could rightly take the keyboard.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<WsPopup*>() != nullptr; }));
    QApplication::focusWidget()->clearFocus();
    scheduler->runAll();
    EXPECT_FALSE(screen->form()->scanField()->hasFocus());
    answer(true);
    await(std::move(publishing));
    // Closing it gives the location field the focus when nothing else holds it.
    if (QWidget* focused = QApplication::focusWidget()) {
        // Whatever took the keyboard when the dialog closed gives it up, so that the return is
        // tested from a state where nothing holds it.
        focused->clearFocus();
    }
    scheduler->runAll();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->form()->scanField()->hasFocus(); }));
}

// Follows the header from no scale at all, through an open port with one reading, to a closed
// port.
TEST_F(Workstation, TheHeaderShowsTheScaleAndItsLastReading) {
    open();
    WorkstationHeader* header = screen->header();
    EXPECT_EQ(header->statusText(), "Disconnected");
    EXPECT_EQ(header->lastUpdateText(), "Last Update: --:--:--");
    serial->listed = {"COM7"};
    const auto scale = registry.read(scaleServiceProvider);
    scale->open("COM7");
    scale->_ingest("+ 1.000 0.000lb\r\n");
    EXPECT_EQ(header->statusText(), "COM7");
    EXPECT_EQ(header->packetsText(), "Packets: 1");
    // The time comes from the clock, so only its shape is compared.
    EXPECT_TRUE(QRegularExpression("^Last Update: \\d\\d:\\d\\d:\\d\\d$")
                    .match(header->lastUpdateText())
                    .hasMatch());
    // Closed, the last reading's time still shows.
    scale->close();
    EXPECT_EQ(header->statusText(), "Disconnected");
    EXPECT_NE(header->lastUpdateText(), "Last Update: --:--:--");
    EXPECT_EQ(header->busyText(), "");
    EXPECT_EQ(header->progressValue(), std::nullopt);
}

// Adds two brands by hand and checks them in the form, in the local preferences, at the
// marketplace and on a page opened afresh.
TEST_F(Workstation, BrandsAddedByTheOperatorAreKeptAndCreatedOnTheMarketplace) {
    // The preferences are one shared instance, so brands left from an earlier run would upset the
    // exact list compared below.
    LocalPrefs::instance().remove("tessivane.custom_brands");
    addStore();
    market.categories =
        FakeStore::Json::array({{{"id", 1}, {"name", "Tools &amp; DIY"}, {"parent", 0}}});
    market.colors = FakeStore::Json::array({{{"name", "Teal"}}});
    open();
    tickStore("Market (MARVU)");
    auto* category = screen->form()->findChild<AttrDropdown*>("categoryChoice");
    // The lists are filled from the ticked store after its answer arrives, so the entry has to be
    // awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return category->findText("Tools & DIY") >= 0; }));
    EXPECT_GE(screen->form()->findChild<AttrDropdown*>("colorChoice")->findText("Teal"), 0);

    auto* add = screen->form()->findChildren<WsActionButton*>().at(0);
    for (auto* b : screen->form()->findChildren<WsActionButton*>()) {
        if (b->text() == "Add") {
            add = b;
        }
    }
    add->click();
    auto* name = screen->form()->findChild<QLineEdit*>("newBrandField");
    ASSERT_TRUE(name->isVisible());
    // Spaces alone are no name: Return leaves the field open and adds nothing.
    QTest::keyClicks(name, "   ");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(name->isVisible());
    name->clear();
    // The outer spaces are cut off, so "zeta Works" is what is chosen, stored and created.
    QTest::keyClicks(name, "  zeta Works ");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_FALSE(name->isVisible());
    EXPECT_EQ(ws().text(FormField::brand), "zeta Works");
    // The second name is put in while the field is hidden; opening the field again must keep it
    // for Return to accept.
    name->setText("Alpha");
    add->click();
    QTest::keyClick(name, Qt::Key_Return);
    // Each brand is created by its own request after the field has closed, so both log lines are
    // awaited before the results are read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logLines().count("Brand added on MARVU") == 2; }));
    // Stored without the built-in brands, in code-unit order (capitals first).
    EXPECT_EQ(LocalPrefs::instance().read("tessivane.custom_brands"),
              QString(R"(["Alpha","zeta Works"])"));
    // Gathered in a set because the order in which the marketplace lists its brands is of no
    // interest.
    std::set<std::string> created;
    for (const auto& brand : market.brands()) {
        created.insert(brand["name"].get<std::string>());
    }
    EXPECT_TRUE(created.count("Alpha") && created.count("zeta Works"));

    // The store unticked: none chosen, and no marketplace refresh.
    const auto asked = market.requestsTo("GET", "/wp-json/marvu/v1/categories").size();
    tickStore("Market (MARVU)");
    EXPECT_TRUE(ws().storeIds().isEmpty());
    // A request that must not happen cannot be awaited, so a short pause gives an unwanted one the
    // time to show up.
    QTest::qWait(20);
    EXPECT_EQ(market.requestsTo("GET", "/wp-json/marvu/v1/categories").size(), asked);

    // A new workstation starts with the stored brands.
    window.reset();
    // The new page has a new controller, so the brand can only come from what was stored.
    open();
    auto* brand = screen->form()->findChild<AttrDropdown*>("brandChoice");
    EXPECT_GE(brand->findText("zeta Works"), 0);
    EXPECT_EQ(brand->findText("Tools & DIY"), -1);
}

// The page stays busy from the first step of a submit until its last dialog is answered, and
// during that time clearing and submitting do nothing.
TEST_F(Workstation, ASubmitHoldsThePageUntilItEnds) {
    open();
    fillProduct("SKU-H", "Held lamp");
    auto publishing = ws().publish();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->findChild<QLabel*>("confirmDialogMessage") != nullptr; }));
    // Between the first step and the end: no clearing, no second submit.
    EXPECT_TRUE(ws().busy());
    ws().clearForm();
    EXPECT_EQ(ws().text(FormField::title), "Held lamp");
    // The second submit has to return by itself. If it opened a dialog, nobody would answer it and
    // this wait would not end.
    await(ws().publish());
    EXPECT_EQ(window->findChildren<QLabel*>("confirmDialogMessage").size(), 1);
    answer(false);
    await(std::move(publishing));
    EXPECT_FALSE(ws().busy());
    EXPECT_TRUE(logged("Publish cancelled"));
}

// Three ways in which a running check is overtaken: the form is cleared, the SKU is edited or the
// page goes away. In each the check has to finish without writing its result.
TEST_F(Workstation, AnOvertakenSkuCheckNeverWritesTheForm) {
    await(database.db().upsertProduct(makeProduct("p-1", "A1", 1000, "Old lamp")));
    open();
    // Cleared while the check is under way: the form stays empty.
    ws().edit(FormField::sku, "A1");
    auto checking = ws().checkSkuConflict();
    // Clearing comes between start and end of the check, so the product it finds belongs to a SKU
    // that is no longer in the form.
    ws().clearForm();
    await(std::move(checking));
    EXPECT_FALSE(ws().skuConflictHeld());
    EXPECT_EQ(ws().text(FormField::title), "");
    EXPECT_FALSE(ws().skuChecking());
    // Newer typing overtakes a check: only the newest one writes.
    ws().edit(FormField::sku, "A1");
    auto older = ws().checkSkuConflict();
    // No product has the SKU A2, so any title in the form afterwards could only come from the
    // outdated check for A1.
    ws().edit(FormField::sku, "A2");
    await(std::move(older));
    EXPECT_EQ(ws().text(FormField::title), "");
    // A screen that goes while its check runs: the check ends quietly.
    ws().edit(FormField::sku, "A1");
    auto orphan = ws().checkSkuConflict();
    // The controller goes with the window while the task is still held here, and awaiting the task
    // shows that it ends all the same.
    window.reset();
    await(std::move(orphan));
}

// A check normally chooses the store where it found the product. A store the operator picks while
// the check is still running has to win over that.
TEST_F(Workstation, AStoreChosenDuringAMarketplaceDownloadStaysChosen) {
    addStore("marvu-1");
    addStore("marvu-2");
    const std::string image = market.addObject("shoe.jpeg", "image/jpeg", "JPEGBYTES");
    market.addProduct(
        "MV-9", {{"name", "Trail shoe"}, {"images", FakeStore::Json::array({{{"src", image}}})}});
    // Holding the picture back stops the check halfway: the product is already found, but the form
    // is not yet filled.
    market.fault("GET /files",
                 {.status = 200, .body = "JPEGBYTES", .contentType = "image/jpeg", .held = true});
    open();
    ws().setStoreIds({"marvu-1"});
    ws().edit(FormField::sku, "MV-9");
    Started<void> checking(ws().checkSkuConflict());
    // The store may only be changed once the download has begun, or the change would come before
    // the check and prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !market.requestsTo("GET", "/files").empty(); }));
    ws().setStoreIds({"marvu-2"});
    market.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return checking.done(); }));
    EXPECT_TRUE(ws().skuConflictHeld());
    EXPECT_EQ(ws().text(FormField::title), "Trail shoe");
    EXPECT_EQ(ws().storeIds(), QStringList{"marvu-2"});
}

// A product opened for editing keeps its stored weight until something new is put on the scale,
// and it still names a store that no longer exists.
TEST_F(Workstation, AProductKeepsItsStoredWeightAndARemovedStoreSaysSo) {
    serial->listed = {"COM3"};
    const auto scale = registry.read(scaleServiceProvider);
    scale->open("COM3");
    // This reading arrives before the page is opened, so the scale already shows 0.350 lb when the
    // product is loaded.
    scale->_ingest("+ 0.350 0.000lb\r\n");
    LocalProduct stored = makeProduct("p-1", "A1", 1000, "Old lamp");
    stored.weight = 1.25;
    stored.storeConnectionId = "gone";
    await(database.db().upsertProduct(stored));
    open("p-1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ws().loadedId() == "p-1"; }));
    EXPECT_EQ(ws().weight(), 1.25);
    // The scale repeats what it weighed before the load: the stored weight stays.
    scale->_ingest("+ 0.350 0.000lb\r\n");
    // An emptied scale must not overwrite the weight either; zero only clears the way for the next
    // real reading.
    scale->_ingest("+ 0.000 0.000lb\r\n");
    EXPECT_EQ(ws().weight(), 1.25);
    // Something placed on it afterwards weighs the product.
    scale->_ingest("+ 1.800 0.000lb\r\n");
    // 1.8 lb differs from the weight seen before the load and is not zero, so it counts as this
    // product being weighed.
    EXPECT_DOUBLE_EQ(ws().weight(), 1.8);
    // The product's store was removed: a ticked box says so.
    auto* stores = screen->form()->findChild<QWidget*>("storeChoice");
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QList<QCheckBox*> boxes = stores->findChildren<QCheckBox*>();
        return boxes.size() == 1 && boxes[0]->text() == "Removed store" && boxes[0]->isChecked();
    }));
    EXPECT_EQ(ws().storeIds(), QStringList{"gone"});
}

// The second video is turned away with a notice and does not replace the first. Neither file
// exists, since only the paths are recorded here.
TEST_F(Workstation, AProductTakesOneVideo) {
    open();
    ws().onVideo(folder.filePath("a.mp4"));
    ws().onVideo(folder.filePath("b.mp4"));
    ASSERT_EQ(ws().videos().size(), 1);
    EXPECT_TRUE(ws().videos()[0].localPath.endsWith("a.mp4"));
    EXPECT_TRUE(logged("The product already has its video; delete it to add another"));
}

TEST_F(Workstation, TheWeightCardOpensTheScaleConnectionAndTheHeaderSignsOut) {
    open();
    screen->findChild<ScalePanel*>()->findChild<QPushButton*>("device")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<QComboBox*>("port") != nullptr; }));
    // The dialog is closed without a choice, so no port is opened.
    WsPopup::of(window->findChild<QComboBox*>("port"))->closeWith(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<QComboBox*>("port") == nullptr; }));

    QStringList changed;
    // Listening starts before the click, because the sign-out is seen only as a change announced
    // for the user's key.
    QObject::connect(&registry, &Registry::changed, [&](const QString& key) { changed << key; });
    screen->header()->findChild<QPushButton*>("signOut")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed.contains(authUserProvider.key); }));
}

// The product the form updates is saved on another desk before the submit: the submit asks
// instead of writing over it; Take theirs shows the other edit in the form, whose next submit
// saves over it without asking.
TEST_F(Workstation, ASubmitOverAnotherDesksEditAsksAndTakeTheirsShowsIt) {
    LocalProduct existing = makeProduct("p-1", "A1", 1000, "Old lamp");
    existing.price = 12;
    existing.msrp = 20;
    existing.category = "Garden & Kitchen > Decoration";
    await(database.db().upsertProduct(existing));
    open();
    typeSku("A1");
    ASSERT_TRUE(ws().skuConflictHeld());
    ws().onPhoto(photo);
    ws().onSkuActionChanged(SkuExistAction::update);
    type(screen->form()->findChild<QLineEdit*>("titleField"), "New lamp");
    type(screen->form()->scanField(), "B1");
    ws().applyScaleWeight(2);
    // The other desk's version is made from the stored row, so it differs from what the form
    // loaded in its title alone.
    LocalProduct elsewhere = rows().first();
    elsewhere.title = "Lamp from the back room";
    await(database.db().upsertProduct(elsewhere));

    auto publishing = ws().publish();
    // submit() cannot be used here: after the summary it would wait for the flow to end, while the
    // flow waits for an answer to the conflict dialog.
    const QString summary = answer(true);
    EXPECT_TRUE(summary.startsWith("Save changes to this product?")) << summary.toStdString();
    const auto dialog = [&] { return window->findChild<QWidget*>("editConflictDialog"); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() != nullptr && dialog()->isVisible(); }));
    // While the question stands, the other desk's edit is still in the catalogue; nothing has been
    // written over it.
    EXPECT_EQ(rows().first().title, "Lamp from the back room");
    dialog()->findChild<QPushButton*>("editConflictTakeTheirs")->click();
    await(std::move(publishing));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ws().text(FormField::title) == "Lamp from the back room"; }));
    EXPECT_TRUE(logged("Took the other desk's edit of Lamp from the back room"));

    // Taking the other version fills the form from the stored row, which has no media, so a photo
    // is needed again before the next submit.
    ws().onPhoto(photo);
    ws().applyScaleWeight(2);
    type(screen->form()->findChild<QLineEdit*>("titleField"), "Lamp, brass");
    type(screen->form()->scanField(), "B1");
    EXPECT_TRUE(submit().startsWith("Submit this new product?"));
    // The form now starts from the other desk's edit, so the same conflict is not raised a second
    // time.
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(rows().first().title, "Lamp, brass");
}
