/*
 * Turns a marketplace product map into a local product with its media and, when the store is
 * known, a listing. matchRemoteSku first looks up the category and brand names through a catalogue
 * client, then copies the media one at a time, and last fills the product and listing from what it
 * gathered. A name or file that can't be fetched leaves a blank and the match goes on; a map
 * without an id ends it before any request.
 */
#include "services/RemoteSkuMatch.h"

#include "connectors/MarvuCatalog.h"
#include "connectors/MarvuCatalogClient.h"
#include "core/DecimalText.h"
#include "core/WeightUnit.h"
#include "services/RemoteMediaCache.h"

#include <QDateTime>
#include <QUuid>

namespace tessivane {

namespace {

QString text(const Json& map, const char* member) {
    return jsonMemberText(map, member).value_or(QString());
}

double decimalOr(const QString& value, double fallback) {
    return parseDecimal(value).value_or(fallback);
}

struct CategoryAndBrand {
    QString category;
    QString brand;
};

// The two lookups fail differently: an exception around the categories returns both names empty
// and skips the brands, while one around the brands clears just the brand and keeps the category.
// Both arguments are references, so the caller must keep them alive until the task is done.
QCoro::Task<CategoryAndBrand> categoryAndBrand(MarvuCatalogClient& catalog, const Json& map) {
    CategoryAndBrand found;
    try {
        auto fetching = catalog.fetchCategories();
        const QList<Json> categories = co_await fetching;
        const Json& ids = map.contains("categories") ? map["categories"] : Json();
        if (ids.is_array() && !ids.empty()) {
            bool ok = false;
            // Only the first category id is used. Its text is trimmed, so " 12 " gives 12; text
            // that is no integer leaves the category empty.
            const qint64 id = jsonText(ids.front()).trimmed().toLongLong(&ok);
            if (ok) {
                found.category = marvu_catalog::categoryPathForId(categories, id);
            }
        }
    } catch (...) {
        co_return CategoryAndBrand{};
    }
    try {
        const auto brandId = marvu_catalog::integerMember(map, "brand");
        // A missing brand id, or one below 1, saves the request for the brand list.
        if (brandId && *brandId >= 1) {
            auto fetching = catalog.fetchBrands();
            const QList<Json> brands = co_await fetching;
            for (const Json& brand : brands) {
                if (marvu_catalog::integerMember(brand, "id") == brandId) {
                    found.brand = marvu_catalog::decodeAmpersands(text(brand, "name"));
                    break;
                }
            }
        }
    } catch (...) {
        found.brand.clear();
    }
    co_return found;
}

// Gives a medium even when the copy fails: localPath is then empty and remoteUrl still holds the
// address. The context is a reference used again after the await, so it must outlive the task.
QCoro::Task<LocalMedia> cachedMedium(QString src, QString baseName, QString type,
                                     const RemoteSkuContext& context, qint64 sortOrder) {
    auto caching = cacheRemoteMedia(src, baseName, context.cacheFolder,
                                    type == QLatin1String("video") ? DownloadLimits::video()
                                                                   : DownloadLimits::picture());
    const auto path = co_await caching;
    co_return LocalMedia{.id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                         .productId = context.productId,
                         .type = type,
                         .localPath = path.value_or(QString()),
                         .remoteUrl = src,
                         .sortOrder = sortOrder};
}

} // namespace

QCoro::Task<std::optional<RemoteSkuMatch>>
matchRemoteSku(Json map, std::optional<StoreConnection> store, RemoteSkuContext context) {
    const QString remoteId = text(map, "id");
    if (remoteId.isEmpty()) {
        co_return std::nullopt;
    }
    RemoteSkuMatch match{.product = {}, .media = {}, .storeIds = context.storeIds};
    if (store && match.storeIds.isEmpty()) {
        match.storeIds << store->id;
    }
    CategoryAndBrand names;
    if (store) {
        // The client lives outside the try block because it is awaited further down. A session
        // that can't be built leaves it empty, and category and brand stay blank.
        std::optional<MarvuCatalogClient> catalog;
        try {
            catalog.emplace(MarvuSession::fromStore(*store));
        } catch (...) {
            catalog.reset();
        }
        if (catalog) {
            auto looking = categoryAndBrand(*catalog, map);
            names = co_await looking;
        }
    }

    if (map.contains("images") && map["images"].is_array()) {
        for (const Json& image : map["images"]) {
            const QString src = image.is_object() ? text(image, "src") : QString();
            if (src.isEmpty()) {
                continue;
            }
            // Counts the images kept, not those in the map: when the second of three has no
            // address, the third becomes sku-photo-1 with sort order 1.
            const qint64 number = match.media.size();
            auto caching = cachedMedium(src, QStringLiteral("sku-photo-") + QString::number(number),
                                        QStringLiteral("photo"), context, number);
            match.media.append(co_await caching);
        }
    }
    if (const QString video = text(map, "video_url"); !video.isEmpty()) {
        // The video sorts after the images: with two of them kept, it gets 2.
        auto caching = cachedMedium(video, QStringLiteral("sku-video"), QStringLiteral("video"),
                                    context, match.media.size());
        match.media.append(co_await caching);
    }

    const auto sale = jsonMemberText(map, "sale_price");
    const auto regular = jsonMemberText(map, "regular_price");
    // The sale price goes before the regular one for the price, while msrp prefers the regular
    // one. Sale 8.00 and regular 10.00 give price 8 and msrp 10; sale 8.00 alone gives 8 for both.
    const QString priceText = sale ? *sale : regular.value_or(QStringLiteral("1.00"));
    const QString msrpText = regular ? *regular : priceText;
    // A weight that is missing or can't be parsed counts as 0 ounces.
    const double ounces = decimalOr(text(map, "weight"), 0);
    const QString sku = text(map, "sku");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    match.product = LocalProduct{
        .id = context.productId,
        .storeConnectionId =
            match.storeIds.isEmpty() ? std::nullopt : std::optional(match.storeIds.first()),
        .sku = sku.isEmpty() ? context.sku : sku,
        .locationCode = text(map, "location_code"),
        .title = text(map, "name"),
        .description = text(map, "short_description"),
        .price = decimalOr(priceText, 1),
        .msrp = decimalOr(msrpText, 1),
        .weight = convertWeight(ounces, WeightUnit::oz, productWeightUnit(context.weightUnit)),
        .weightUnit = context.weightUnit,
        .category = names.category,
        .brand = names.brand,
        .size = text(map, "size"),
        .color = text(map, "color"),
        .stock = marvu_catalog::integerMember(map, "stock_quantity").value_or(1),
        .status = ProductStatus::published,
        .remoteId = remoteId,
        .lastError = QString(),
        .createdAt = now,
        .updatedAt = now,
    };
    if (store) {
        // The listing belongs to the store passed in, even when the context chose other stores to
        // publish to. Its mediaUrls are keyed by the ids made in cachedMedium, so they include
        // media whose copy failed.
        Listing listing{.productId = context.productId,
                        .storeConnectionId = store->id,
                        .remoteId = remoteId,
                        .status = ListingStatus::listed,
                        .updatedAt = now};
        for (const LocalMedia& medium : std::as_const(match.media)) {
            listing.mediaUrls.insert(medium.id, medium.remoteUrl);
        }
        match.listing = listing;
    }
    co_return match;
}

} // namespace tessivane
