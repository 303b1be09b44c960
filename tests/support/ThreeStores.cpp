/*
 * Stocks a catalogue with three fake stores and drives products through the catalogue service.
 * SetUp() has to insert the connections first, because draft() names those store ids and the photo
 * saved there. publish() saves a draft and sends it out, and listings() reads back what the
 * database recorded.
 */
#include "support/ThreeStores.h"

#include "support/Await.h"
#include "support/ScriptedCameras.h"

namespace tessivane::test {

void ThreeStores::SetUp() {
    // A fatal failure here leaves SetUp() at once, and gtest then skips the test body.
    ASSERT_TRUE(certificate.valid());
    await(database.db().insertStore(market.sellerStore("m", "Market")));
    await(database.db().insertStore(
        {.id = "s",
         .platform = StorePlatform::shopify,
         .label = "Shop",
         .baseUrl = shop.baseUrl(),
         .credentialsJson = QString(R"({"access_token":"%1"})").arg(FakeShopify::token),
         .createdAt = 2}));
    await(database.db().insertStore(
        {.id = "w",
         .platform = StorePlatform::woocommerce,
         .label = "Site",
         .baseUrl = site.baseUrl(),
         .credentialsJson = QString(R"({"consumer_key":"%1","consumer_secret":"%2",)"
                                    R"("wp_user":"%3","wp_app_password":"%4"})")
                                .arg(FakeWooCommerce::key, FakeWooCommerce::secret,
                                     FakeWooCommerce::wpUser, FakeWooCommerce::appPassword),
         .createdAt = 3}));
    // The marketplace offers the category that draft() names by its text, "Bags".
    market.categories = FakeStore::Json::array({{{"id", 4}, {"name", "Bags"}, {"parent", 0}}});
    photo = folder.filePath("photo.jpg");
    ScriptedCameraBackend::defaultFrame().save(photo, "JPG");
}

ProductDraft ThreeStores::draft(const QString& sku) {
    ProductDraft d = ProductDraft::blank("12.50");
    d.setText(FormField::sku, sku);
    d.setText(FormField::title, "Canvas tote");
    d.setText(FormField::category, "Bags");
    d.storeIds = {"m", "s", "w"};
    d.appendMedium("photo", photo);
    return d;
}

PublishedProduct ThreeStores::publish(const ProductDraft& d, QStringList stores, bool video) {
    return await(catalog.saveAndPublish(d, SavePolicy::replaceWithDraft, L10n("en"),
                                        {.storeIds = std::move(stores), .includeVideo = video}));
}

QMap<QString, Listing> ThreeStores::listings(const QString& productId) {
    QMap<QString, Listing> byStore;
    for (const Listing& l : await(database.db().listListings(productId))) {
        // Keyed by store id: of two listings for one store, the later in the list would replace
        // the earlier.
        byStore.insert(l.storeConnectionId, l);
    }
    return byStore;
}

} // namespace tessivane::test
