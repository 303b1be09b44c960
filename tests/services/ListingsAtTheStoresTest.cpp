// One product on the marketplace, a Shopify shop and a WooCommerce site, through the real
// connectors and the fakes that answer as those stores do: each store its own listing, a lost
// answer never a second product, a listing deleted in the store made again once, a refused
// video said on the listing.
#include "support/Await.h"
#include "support/ThreeStores.h"

#include <QFile>

using namespace tessivane;
using namespace tessivane::test;
using Fault = FakeStore::Fault;

namespace {

// The marketplace goes by the id "m", the Shopify shop by "s" and the WooCommerce site by "w";
// listings() returns a product's listings keyed by those ids.
class Listings : public ThreeStores {
protected:
    // How many products each store holds: marketplace, shop, site.
    std::vector<size_t> held() {
        return {market.products().size(), shop.products().size(), site.products().size()};
    }
};

} // namespace

TEST_F(Listings, OneActionListsOnThreeStoresAndEndingOneLeavesTwo) {
    const ProductDraft d = draft("TOTE-1");
    const PublishedProduct published = publish(d);
    ASSERT_TRUE(published.result.success) << published.result.error.value_or("").toStdString();
    ASSERT_EQ(published.stores.size(), 3);
    EXPECT_EQ(held(), (std::vector<size_t>{1, 1, 1}));

    const QMap<QString, Listing> all = listings(d.id);
    ASSERT_EQ(all.size(), 3);
    const QString photoId = d.media.first().id;
    // A set drops equal strings, so a size of three after the loop means that no two stores gave
    // the photo the same address.
    QSet<QString> addresses;
    for (const Listing& l : all) {
        EXPECT_EQ(l.status, ListingStatus::listed) << l.storeConnectionId.toStdString();
        EXPECT_FALSE(l.remoteId.isEmpty());
        addresses.insert(l.mediaUrls.value(photoId));
    }
    // Each store's own address of the one photo.
    EXPECT_EQ(addresses.size(), 3);
    EXPECT_TRUE(all["m"].mediaUrls[photoId].startsWith(market.baseUrl() + "/files/"));
    EXPECT_TRUE(all["s"].mediaUrls[photoId].startsWith("https://cdn.shopify.example/"));
    EXPECT_TRUE(all["w"].mediaUrls[photoId].startsWith(site.baseUrl() + "/uploads/"));
    EXPECT_EQ(market.products().count(all["m"].remoteId.toStdString()), 1u);
    EXPECT_EQ(shop.products().count(all["s"].remoteId.toStdString()), 1u);
    EXPECT_EQ(site.products().count(all["w"].remoteId.toStdString()), 1u);

    // Sent again: each store updates its own listing with its own addresses, nothing doubles.
    const int attachments = shop.attachmentsReceived();
    // The count of attachments was read just before this publish, so an unchanged count shows that
    // the shop was not sent the photo a second time.
    ASSERT_TRUE(publish(d).result.success);
    EXPECT_EQ(held(), (std::vector<size_t>{1, 1, 1}));
    EXPECT_EQ(shop.attachmentsReceived(), attachments);
    EXPECT_EQ(market.objects().size(), 1u);
    EXPECT_EQ(listings(d.id)["w"].remoteId, all["w"].remoteId);

    const QList<StorePublish> ended = await(catalog.endListings(d.id, {"s"}));
    ASSERT_EQ(ended.size(), 1);
    EXPECT_TRUE(ended[0].result.success);
    // Ending a listing leaves the product in the shop as a draft, so its remote id still finds it
    // here.
    EXPECT_EQ(shop.products().at(all["s"].remoteId.toStdString())["status"], "draft");
    const QMap<QString, Listing> after = listings(d.id);
    EXPECT_EQ(after["s"].status, ListingStatus::ended);
    EXPECT_TRUE(after["m"].live());
    EXPECT_TRUE(after["w"].live());

    // Ended elsewhere too: the marketplace's stock and the site's draft.
    ASSERT_TRUE(await(catalog.endListings(d.id, {"m", "w"}))[1].result.success);
    // The marketplace shows an ended listing by a stock of 0, whereas the shop and the site turn
    // the product into a draft.
    EXPECT_EQ(market.products().at(all["m"].remoteId.toStdString())["stock_quantity"], 0);
    EXPECT_EQ(site.products().at(all["w"].remoteId.toStdString())["status"], "draft");
}

TEST_F(Listings, ACreateWhoseAnswerWasLostIsAdoptedOnEveryPlatform) {
    // Each store makes the product, then its answer is lost on the way back.
    const Fault lost{.status = 502,
                     .body = "<html>Bad gateway</html>",
                     .contentType = "text/html",
                     .times = 1,
                     .afterHandling = true};
    // Each fault has times = 1 and is used up by the first publish, so the second one meets stores
    // that answer normally.
    market.fault("POST /wp-json/marvu/v1/products", lost);
    shop.fault("POST /products.json", lost);
    site.fault("POST /products", lost);
    const ProductDraft d = draft("TOTE-2");
    const PublishedProduct first = publish(d);
    EXPECT_FALSE(first.result.success);
    // One product per store although the publish failed: the creates were carried out before their
    // answers were replaced by the 502.
    EXPECT_EQ(held(), (std::vector<size_t>{1, 1, 1}));
    for (const Listing& l : listings(d.id)) {
        EXPECT_EQ(l.status, ListingStatus::failed) << l.storeConnectionId.toStdString();
        // The new product's id was in the lost answer, so the listing has none, and the next
        // publish has to find the product some other way than by id.
        EXPECT_EQ(l.remoteId, "");
    }

    const PublishedProduct second = publish(d);
    ASSERT_TRUE(second.result.success) << second.result.error.value_or("").toStdString();
    EXPECT_EQ(held(), (std::vector<size_t>{1, 1, 1}));
    const QMap<QString, Listing> adopted = listings(d.id);
    EXPECT_EQ(market.products().count(adopted["m"].remoteId.toStdString()), 1u);
    EXPECT_EQ(shop.products().count(adopted["s"].remoteId.toStdString()), 1u);
    EXPECT_EQ(site.products().count(adopted["w"].remoteId.toStdString()), 1u);
    // The count covers both publishes: a single POST means the second one took over the product
    // the first had made.
    EXPECT_EQ(shop.requestsTo("POST", shop.apiPath("/products.json")).size(), 1u);
}

TEST_F(Listings, AListingDeletedInTheStoreIsMadeAgainOnce) {
    const ProductDraft d = draft("TOTE-3");
    ASSERT_TRUE(publish(d).result.success);
    const QMap<QString, Listing> before = listings(d.id);
    // The products vanish without the catalog being told; its listings still carry the old remote
    // ids, so the next publish starts from ids the stores no longer know.
    market.removeProduct(before["m"].remoteId.toStdString());
    shop.removeProduct(before["s"].remoteId.toStdString());
    site.removeProduct(before["w"].remoteId.toStdString());

    const PublishedProduct again = publish(d);
    ASSERT_TRUE(again.result.success) << again.result.error.value_or("").toStdString();
    EXPECT_EQ(held(), (std::vector<size_t>{1, 1, 1}));
    const QMap<QString, Listing> after = listings(d.id);
    for (const char* store : {"m", "s", "w"}) {
        EXPECT_NE(after[store].remoteId, before[store].remoteId) << store;
        EXPECT_EQ(after[store].status, ListingStatus::listed);
    }
    // The new listings have their pictures again, under new addresses.
    const QString photoId = d.media.first().id;
    EXPECT_NE(after["s"].mediaUrls[photoId], before["s"].mediaUrls[photoId]);
    EXPECT_EQ(shop.products().begin()->second["images"].size(), 1u);
    EXPECT_EQ(site.products().begin()->second["images"].size(), 1u);
}

TEST_F(Listings, AVideoAStoreRefusesIsAWarningOnItsListing) {
    const QString clip = folder.filePath("clip.mp4");
    QFile file(clip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The clip is 64 KiB against the upload limit of 16 KiB set on the site below, so the site
    // refuses it for its size, while the shop refuses it through the media errors switched on
    // there.
    file.write(QByteArray(64 * 1024, 'v'));
    file.close();
    ProductDraft d = draft("TOTE-4");
    d.appendMedium("video", clip);
    site.setUploadLimit(16 * 1024);
    shop.setMediaUserErrors(true);
    // The marketplace is left out, so the two warnings counted at the end are one from the shop
    // and one from the site.
    const PublishedProduct published = publish(d, {"s", "w"}, true);
    ASSERT_TRUE(published.result.success) << published.result.error.value_or("").toStdString();
    const QMap<QString, Listing> all = listings(d.id);
    EXPECT_EQ(all["s"].status, ListingStatus::listed);
    // lastError is filled although the status is listed: a refused video does not undo the
    // listing. The text is a code, the file name and then the store's own words.
    EXPECT_EQ(all["s"].lastError, "video_refused: clip.mp4: Invalid");
    EXPECT_EQ(all["w"].status, ListingStatus::listed);
    EXPECT_TRUE(all["w"].lastError.startsWith("video_refused: clip.mp4: This file is too big"))
        << all["w"].lastError.toStdString();
    EXPECT_EQ(published.result.warnings.size(), 2);
    // A refused video gets no address, so the listing holds none that could be mistaken for that
    // of an uploaded file.
    EXPECT_FALSE(all["s"].mediaUrls.contains(d.media.last().id));
}
