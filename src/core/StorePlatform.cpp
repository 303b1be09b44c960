/*
 * Translates store platforms to and from text through one table, kNames, which the lookups in both
 * directions scan. A new platform needs a row there, or it would take the names of the first row.
 */
#include "core/StorePlatform.h"

#include <array>

namespace tessivane {

namespace {

struct PlatformNames {
    StorePlatform value;
    const char* stored;
    const char* shown;
};

constexpr std::array<PlatformNames, 3> kNames{{
    {StorePlatform::woocommerce, "woocommerce", "WooCommerce"},
    {StorePlatform::shopify, "shopify", "Shopify"},
    {StorePlatform::marvu, "marvu", "MARVU"},
}};

const PlatformNames& namesOf(StorePlatform platform) {
    for (const auto& names : kNames) {
        if (names.value == platform) {
            return names;
        }
    }
    // Reached for an enum value without a row, so the reference returned is valid for any input.
    return kNames.front();
}

} // namespace

QString nameOf(StorePlatform platform) {
    return QString::fromLatin1(namesOf(platform).stored);
}

QString displayNameOf(StorePlatform platform) {
    return QString::fromLatin1(namesOf(platform).shown);
}

std::optional<StorePlatform> storePlatformFromName(const QString& name) {
    for (const auto& names : kNames) {
        if (name == QLatin1String(names.stored)) {
            return names.value;
        }
    }
    // The match is exact and case-sensitive: "Shopify" yields none.
    return std::nullopt;
}

} // namespace tessivane
