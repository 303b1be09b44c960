/*
 * Runs the catalogue service against a real database file and a fake marketplace, then compares
 * what the service returns, what is stored and what was sent. Each test starts from a draft that
 * could be published and changes only what it is about. Saving and publishing are separate
 * outcomes here: a product may be stored although the store never hears of it, while a number that
 * cannot be read stops the save itself.
 */
#include "services/CatalogService.h"

#include "core/AppError.h"
#include "core/DecimalText.h"
#include "core/Json.h"
#include "data/AppDatabase.h"
#include "support/Await.h"
#include "support/CatalogWrites.h"
#include "support/FakeMarketplace.h"
#include "support/ScriptedCameras.h"
#include "support/TestDatabase.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// The catalogue service over a real catalogue file and the fake marketplace.
class Catalog : public ::testing::Test {
protected:
    // The drafts name the store "marvu-1", so its connection has to be stored before any of them
    // is published. The photo is a real JPEG file, made anew for each test.
    void SetUp() override {
        await(database.db().insertStore(market.sellerStore("marvu-1")));
        photo = folder.filePath("photo.jpg");
        ScriptedCameraBackend::defaultFrame().save(photo, "JPG");
    }

    // A draft that can be published to the marketplace, with `photos` photos.
    ProductDraft draft(int photos = 2) {
        // The spaces around the title are deliberate: the stored title must come back as "Canvas
        // tote". The same file is added once per requested photo.
        ProductDraft d = ProductDraft::blank("12.50");
        d.setText(FormField::sku, "CS-1");
        d.setText(FormField::title, "  Canvas tote ");
        d.setText(FormField::category, "Bags");
        d.storeIds = {"marvu-1"};
        for (int i = 0; i < photos; ++i) {
            d.appendMedium("photo", photo);
        }
        return d;
    }

    // A product that is not stored makes value() throw, so a missing row fails the test at once.
    LocalProduct row(const QString& id) { return await(database.db().getProduct(id)).value(); }

    FakeMarketplace market;
    QTemporaryDir folder;
    QString photo;
    TestDatabase database;
    // Declared after the database it works on, so it is constructed later and destroyed earlier.
    CatalogService catalog{database.db()};
};

} // namespace

TEST_F(Catalog, SaveAndPublishWritesTheProductAndItsMediaOnceAndReturnsWhatIsStored) {
    // Set up before the save so that the row writes of the whole operation are counted.
    CatalogWrites writes(database.path());
    QSignalSpy changed(&catalog, &CatalogService::catalogChanged);
    const ProductDraft sent = draft();
    const PublishedProduct published =
        await(catalog.saveAndPublish(sent, SavePolicy::replaceWithDraft, L10n("en")));

    ASSERT_TRUE(published.result.success);
    // One row written, its outcome recorded once; the media list written once, then only the
    // addresses of what was uploaded.
    EXPECT_EQ(writes.count("products", "INSERT"), 1);
    EXPECT_EQ(writes.count("products", "UPDATE"), 1);
    EXPECT_EQ(writes.count("products", "DELETE"), 0);
    EXPECT_EQ(writes.count("media", "INSERT"), 2);
    EXPECT_EQ(writes.count("media", "UPDATE"), 2);
    EXPECT_EQ(writes.count("media", "DELETE"), 0);

    // What comes back is what the catalogue holds.
    const LocalProduct stored = row(sent.id);
    // Compares the entire record, so a field changed in the database but not in the returned copy
    // would show up.
    EXPECT_EQ(published.product, stored);
    EXPECT_EQ(stored.status, ProductStatus::published);
    EXPECT_EQ(stored.title, "Canvas tote");
    EXPECT_FALSE(stored.remoteId.isEmpty());
    EXPECT_EQ(published.media, await(database.db().listMedia(sent.id)));
    for (const LocalMedia& medium : published.media) {
        EXPECT_FALSE(medium.remoteUrl.isEmpty());
    }
    // Saving, uploading and recording the outcome touch several rows, yet listeners are told once,
    // with this product's id alone.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toStringList(), QStringList{sent.id});
}

// Saves one draft under both policies. What the first restores from the stored listing, the second
// overwrites with the draft's own values.
TEST_F(Catalog, TheTwoSavePoliciesTreatAStoredListingDifferently) {
    const ProductDraft first = draft(1);
    const PublishedProduct published =
        await(catalog.saveAndPublish(first, SavePolicy::replaceWithDraft, L10n("en")));
    ASSERT_TRUE(published.result.success);
    const LocalProduct listed = row(first.id);

    // The product page keeps the listing: remote id, creation time, published; an extra photo
    // joins the stored media.
    ProductDraft page = ProductDraft::of(listed, {});
    // Remote id, creation time and status are removed from the draft, so if they are still there
    // after the save, they came from the stored row.
    page.remoteId.clear();
    page.createdAt.reset();
    page.status = ProductStatus::ready;
    // The draft was made with an empty media list and now holds one photo. Joined to the one
    // already stored, that makes the two counted below.
    page.appendMedium("photo", photo);
    const StoredProduct kept = await(catalog.save(page, SavePolicy::keepStoredListing));
    EXPECT_EQ(kept.product.remoteId, listed.remoteId);
    EXPECT_EQ(kept.product.createdAt, listed.createdAt);
    EXPECT_EQ(kept.product.status, ProductStatus::published);
    EXPECT_EQ(row(first.id), kept.product);
    EXPECT_EQ(await(database.db().listMedia(first.id)).size(), 2);

    // The workstation writes the draft as it stands: ready, its own remote id and creation
    // time, exactly its media. A form saves on over the version its last save gave.
    page.createdAt = 7;
    // The save above gave the product a new version, while the draft still carries the one it was
    // made from.
    page.version = kept.product.version;
    const StoredProduct replaced = await(catalog.save(page, SavePolicy::replaceWithDraft));
    EXPECT_EQ(replaced.product.status, ProductStatus::ready);
    EXPECT_EQ(replaced.product.remoteId, "");
    EXPECT_EQ(replaced.product.createdAt, 7);
    // The draft's list has a single photo, so the two stored ones are replaced by exactly that
    // one.
    EXPECT_EQ(await(database.db().listMedia(first.id)), page.media);
}

TEST_F(Catalog, AProductThatCannotBePublishedIsSavedButNeverSent) {
    struct Case {
        const char* name;
        // Breaks one thing in a draft that is otherwise ready to publish, so the expected code can
        // have only one cause.
        std::function<void(ProductDraft&)> spoil;
        QString code;
    };
    const std::vector<Case> cases{
        {"no photo", [](ProductDraft& d) { d.media.clear(); }, "missing_photo"},
        {"short title", [](ProductDraft& d) { d.setText(FormField::title, " ab "); },
         "title_too_short"},
        {"price 0", [](ProductDraft& d) { d.setText(FormField::price, "0"); }, "invalid_price"},
        {"no category", [](ProductDraft& d) { d.setText(FormField::category, ""); },
         "missing_category"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProductDraft d = draft(1);
        c.spoil(d);
        // The draft names its problem before the service is involved, and the service must then
        // report the same code.
        EXPECT_EQ(d.publishProblem(), c.code);
        const PublishedProduct published =
            await(catalog.saveAndPublish(d, SavePolicy::replaceWithDraft, L10n("en")));
        EXPECT_FALSE(published.result.success);
        EXPECT_EQ(published.result.error, c.code);
        // Publishing failed, but the product was stored and stays ready for another attempt.
        EXPECT_EQ(row(d.id).status, ProductStatus::ready);
    }
    // Asked after the loop, so one stray request from any of the four cases would fail it.
    EXPECT_TRUE(market.requestsTo("POST", "/wp-json/marvu/v1/products").empty());
}

TEST_F(Catalog, APriceTheOperatorDidNotTypeIsNeverStoredNorSent) {
    struct Case {
        const char* typed;
        std::optional<QString> problem; // none: saved and sent as 12.5
    };
    // The refused texts include one beyond the range of a double (1e400), one that is no number
    // (nan) and one with two decimal points. A comma as in "12,5" counts as a decimal sign, and
    // surrounding spaces are ignored.
    const std::vector<Case> cases{
        {"", "missing_price"},           {"abc", "invalid_price"},   {"0", "invalid_price"},
        {"-3", "invalid_price"},         {"1e400", "invalid_price"}, {"nan", "invalid_price"},
        {"24.5019.00", "invalid_price"}, {"12,5", std::nullopt},     {" 12.50 ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ProductDraft d = draft(1);
        // Each its own product at the store.
        d.setText(FormField::sku, QString("CS-") + c.typed);
        d.setText(FormField::price, c.typed);
        EXPECT_EQ(d.publishProblem(), c.problem);
        // Separates a text that cannot be read from a price that reads but cannot be published.
        // "0" is of the second kind: it is stored as 0 and publishing fails with invalid_price.
        if (!d.numberProblem()) {
            const PublishedProduct published =
                await(catalog.saveAndPublish(d, SavePolicy::replaceWithDraft, L10n("en")));
            EXPECT_EQ(published.result.success, !c.problem);
            EXPECT_EQ(row(d.id).price, readTypedNumber(c.typed).value());
            continue;
        }
        // A text that does not read is refused before anything is written.
        EXPECT_THROW(await(catalog.save(d, SavePolicy::replaceWithDraft)), AppError);
        // The exception alone is not enough; no row may be left behind by the refused save.
        EXPECT_FALSE(await(database.db().getProduct(d.id)).has_value());
    }
    // Only "12,5" and " 12.50 " may reach the store, which makes two requests.
    const auto creates = market.requestsTo("POST", "/wp-json/marvu/v1/products");
    ASSERT_EQ(creates.size(), 2);
    for (const auto& create : creates) {
        // Both spellings are sent as the same text with two decimals.
        EXPECT_EQ(parseJson(QByteArray::fromStdString(create.body))["sale_price"], "12.50");
    }
}

TEST(ProductDraftText, FormTextsMapToTheRecordAndBack) {
    // Sets the locale for the whole process, so that reading "1,234.5" does not depend on the
    // machine's settings. Here the comma groups thousands.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ProductDraft d = ProductDraft::blank("1.00");
    d.setText(FormField::price, " 12.5 ");
    d.setText(FormField::msrp, "1,234.5");
    d.setText(FormField::stock, " 7 ");
    d.setText(FormField::brand, "  Acme ");
    // The blank draft has no creation time, so the given 42 is used; going back to a draft keeps
    // it.
    const LocalProduct p = d.toProduct(42);
    EXPECT_EQ(p.price, 12.5);
    EXPECT_EQ(p.msrp, 1234.5);
    EXPECT_EQ(p.stock, 7);
    EXPECT_EQ(p.brand, "Acme");
    EXPECT_EQ(p.createdAt, 42);
    const ProductDraft back = ProductDraft::of(p, {});
    // Numbers return in plain form: no padding zero, and 1,234.5 loses its grouping comma.
    EXPECT_EQ(back.text(FormField::price), "12.5");
    EXPECT_EQ(back.text(FormField::msrp), "1234.5");
    EXPECT_EQ(back.text(FormField::stock), "7");
    EXPECT_EQ(back.createdAt, 42);
    // Stock must be a whole number of zero or more. An empty text is an error too and is not taken
    // as 0.
    for (const char* stock : {"two", "", "-1", "1.5"}) {
        d.setText(FormField::stock, stock);
        EXPECT_EQ(d.numberProblem(), "invalid_stock") << stock;
        // Converting the draft refuses as well, so a caller that skips numberProblem still gets no
        // record with a made-up stock.
        EXPECT_THROW(d.toProduct(42), AppError) << stock;
    }
}
