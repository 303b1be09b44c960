/*
 * Checks that product states and store platforms convert to their stored names and back, and that
 * the texts shown to users are a separate set. Parsing a stored name gives an optional, which is
 * empty for an unknown name.
 */
#include "core/L10n.h"
#include "core/ProductStatus.h"
#include "core/StorePlatform.h"

#include <gtest/gtest.h>

using namespace tessivane;

TEST(ProductStatus, StoredNamesRoundTripAndLabelsFollowTheLanguage) {
    for (auto status : {ProductStatus::draft, ProductStatus::ready, ProductStatus::published,
                        ProductStatus::failed}) {
        EXPECT_EQ(productStatusFromName(nameOf(status)), status);
    }
    EXPECT_EQ(nameOf(ProductStatus::published), "published");
    // Case matters here: "published" parses, the capitalised form does not.
    EXPECT_FALSE(productStatusFromName("Published").has_value());
    EXPECT_EQ(labelOf(ProductStatus::ready, L10n("en")), "Ready");
    EXPECT_EQ(labelOf(ProductStatus::failed, L10n("en")), "Failed");
}

TEST(StorePlatform, StoredAndDisplayNames) {
    const std::vector<std::tuple<StorePlatform, QString, QString>> cases{
        {StorePlatform::woocommerce, "woocommerce", "WooCommerce"},
        {StorePlatform::shopify, "shopify", "Shopify"},
        {StorePlatform::marvu, "marvu", "MARVU"},
    };
    for (const auto& [platform, stored, shown] : cases) {
        EXPECT_EQ(nameOf(platform), stored);
        EXPECT_EQ(displayNameOf(platform), shown);
        EXPECT_EQ(storePlatformFromName(stored), platform);
    }
    // The display text is not a stored name, although it differs from "marvu" only in case.
    EXPECT_FALSE(storePlatformFromName("MARVU").has_value());
}
