#pragma once

#include "data/AppDatabase.h"
#include "services/CatalogService.h"
#include "support/FakeMarketplace.h"
#include "support/FakeShopify.h"
#include "support/FakeWooCommerce.h"
#include "support/TestDatabase.h"
#include "support/TrustedCertificate.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessivane::test {

// A catalogue with the marketplace "m" (Market), a Shopify shop "s" (Shop) and a WooCommerce
// site "w" (Site), each a fake that answers as that store does, reached through the real
// connectors; a photo to list with.
class ThreeStores : public ::testing::Test {
protected:
    void SetUp() override;

    // A product for all three stores in the "Bags" category.
    ProductDraft draft(const QString& sku);
    PublishedProduct publish(const ProductDraft& d, QStringList stores = {"m", "s", "w"},
                             bool video = false);
    // The product's listings by store.
    QMap<QString, Listing> listings(const QString& productId);

    const TrustedCertificate certificate;
    FakeMarketplace market;
    FakeShopify shop{certificate.folder()};
    FakeWooCommerce site;
    QTemporaryDir folder;
    QString photo;
    TestDatabase database;
    CatalogService catalog{database.db()};
};

} // namespace tessivane::test
