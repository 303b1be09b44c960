/*
 * Decides whether a product can be sent to a store and returns the code of the first rule it
 * breaks, or nothing. The order of the checks fixes which problem is reported when there are
 * several.
 */
#include "services/PublishRule.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tessivane {

namespace {

bool readsAsAmount(double value) {
    // isfinite rejects NaN, which ProductDraft uses for a price text that did not read.
    return std::isfinite(value) && value >= 0;
}

} // namespace

std::optional<QString> publishProblem(const LocalProduct& product, const QList<LocalMedia>& media,
                                      std::optional<StorePlatform> platform) {
    if (std::none_of(media.begin(), media.end(), std::mem_fn(&LocalMedia::isImage))) {
        return QStringLiteral("missing_photo");
    }
    if (product.title.trimmed().size() < 3) {
        return QStringLiteral("title_too_short");
    }
    if (!readsAsAmount(product.price)) {
        return QStringLiteral("invalid_price");
    }
    // An empty platform also differs from MARVU, so a price of 0 is refused then too.
    if (product.price == 0 && platform != StorePlatform::marvu) {
        return QStringLiteral("missing_price");
    }
    if (!readsAsAmount(product.msrp)) {
        return QStringLiteral("invalid_msrp");
    }
    if (product.category.trimmed().isEmpty()) {
        return QStringLiteral("missing_category");
    }
    return std::nullopt;
}

} // namespace tessivane
