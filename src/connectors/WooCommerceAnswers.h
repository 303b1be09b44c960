#pragma once

#include "connectors/SkuSearch.h"
#include "connectors/StoreOrders.h"
#include "core/Json.h"
#include "core/WeightUnit.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace tessivane::woo_answers {

// What the connector reads of a WooCommerce site's answers; every reader takes any value.

// An upload to the media library (or a products/media plug-in): its id and address.
struct MediaUpload {
    qint64 id = 0;
    std::optional<QString> url = std::nullopt;
};
// None without a whole-number id above 0.
std::optional<MediaUpload> mediaUploadOf(const Json& answer);

// A listing's pictures: address → media id.
QHash<QString, qint64> listedImagesOf(const Json& listing);

// The id of the term named `name` (letter case aside, entities decoded) in a list answer;
// for categories (`hierarchical`) only one under `parent`.
std::optional<qint64> termIdIn(const Json& list, const QString& name, qint64 parent,
                               bool hierarchical);
// The id a "term_exists" refusal names.
std::optional<qint64> existingTermIdOf(const QByteArray& refusal);
// The product a create refused with "product_invalid_sku" names as the SKU's owner.
std::optional<qint64> existingProductIdOf(const QByteArray& refusal);

// The product with exactly `sku` in a "products?sku=" answer; failed when the answer is no
// list.
SkuSearch skuSearchOf(const Json& answer, const QString& sku);
// The site's unit from "settings/products/woocommerce_weight_unit" ("kg", "g", "lbs", "oz").
std::optional<WeightUnit> siteWeightUnitOf(const Json& setting);

// The orders of an "orders" answer (a list), their state from WooCommerce's status: processing,
// on-hold and completed are sold; cancelled, refunded, failed and trash are taken back; the
// others (pending payment, a checkout draft) not yet either. None when the answer is no list.
std::optional<OrderPage> ordersOf(const Json& answer);

} // namespace tessivane::woo_answers
