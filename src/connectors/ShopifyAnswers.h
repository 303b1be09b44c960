#pragma once

#include "connectors/SkuSearch.h"
#include "connectors/StoreOrders.h"
#include "core/Json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace tessivane::shopify_answers {

// What the connector reads of a shop's answers; every reader takes any JSON value.

// The "product" object of a REST answer, or a discarded value.
Json productOf(const Json& answer);
// A product's first variant, or a discarded value.
Json firstVariant(const Json& product);
// The shop's primary location from shop.json, else the first of locations.json.
std::optional<QString> primaryLocationOf(const Json& shop);
std::optional<QString> firstLocationOf(const Json& locations);
// The scopes publishing and the sales sync need (write_products, write_inventory,
// read_locations, read_orders) that an access_scopes answer does not grant; a write scope
// includes reading.
QStringList missingScopes(const Json& answer);

// A product's pictures in their order on the listing: the shop's id and address of each.
struct ListedImage {
    qint64 id = 0;
    QString src;
};
QList<ListedImage> imagesOf(const Json& product);

// The errors of a GraphQL answer's top level (THROTTLED, ACCESS_DENIED, a document the shop
// refused), which come with HTTP 200: "CODE: message" each, or the message alone.
QStringList graphqlErrorsOf(const Json& answer);
// The messages of an operation's user errors ("userErrors", "mediaUserErrors").
QStringList userErrorsOf(const Json& answer, const char* operation, const char* member);

// The product whose variant has exactly `sku` in a productVariants answer (its numeric id);
// none when no variant has it; failed when the answer is no such answer.
SkuSearch skuSearchOf(const Json& answer, const QString& sku);

// The first target of a stagedUploadsCreate answer without user errors.
struct StagedTarget {
    QString url;
    QString resourceUrl;
    // Named form fields, in order.
    QList<std::pair<QString, QString>> parameters;
};
std::optional<StagedTarget> stagedTargetOf(const Json& answer);
// The video's own address from a productUpdate answer with media and without user errors:
// the newest medium of the product, when it is a video whose source the shop shows.
std::optional<QString> createdMediaSourceOf(const Json& answer);

// The orders of an orders.json answer: cancelled ones and those refunded or voided in full are
// taken back, every other is sold (the shop takes the stock at the order). None when the answer
// has no list of orders.
std::optional<OrderPage> ordersOf(const Json& answer);
// The "page_info" of the Link header's rel="next" address; none on the last page.
std::optional<QString> nextPageInfoOf(const QByteArray& link);

} // namespace tessivane::shopify_answers
