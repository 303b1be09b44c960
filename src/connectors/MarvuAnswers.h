#pragma once

#include "connectors/StoreStock.h"
#include "core/Json.h"

#include <QString>

#include <optional>

namespace tessivane::marvu_answers {

// What the connector reads of the marketplace's answers; every reader takes any value.

// The session token (Base64 of the cookie) of a sign-in answer. Fails with
// "login_invalid_response", the site's own words (with `password` redacted), "login_failed",
// "login_no_cookie" or "not_vendor".
QString tokenFromSignIn(const Json& answer, const QString& password);

// The id of a created or updated product ("id", else "product_id"), when it is not empty.
std::optional<QString> productIdOf(const Json& answer);
// A product's stock as a look-up by SKU gives it: out of stock ("stock_status" "outofstock", a
// "stock_quantity" of 0) or withdrawn ("status" "trash") is sold out; none when
// "stock_quantity" is no whole number of 0 or more.
std::optional<StoreStock> storeStockOf(const Json& product);

// Where an upload goes and where the file is served from afterwards. Fails with
// "presign_invalid", "presign_no_url" or "presign_no_file_url".
struct Presigned {
    QString uploadUrl;
    QString fileUrl;
};
Presigned presignedOf(const Json& answer);

} // namespace tessivane::marvu_answers
