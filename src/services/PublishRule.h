#pragma once

#include "core/StorePlatform.h"
#include "data/LocalMedia.h"
#include "data/LocalProduct.h"

#include <QList>
#include <QString>

#include <optional>

namespace tessivane {

// The one rule for what may be sent to a store, asked of the record as the catalogue holds it
// (a form asks it of what it would store). First match wins: "missing_photo" (no photo or
// try-on image), "title_too_short" (under three characters), "invalid_price" (not a number, or
// below 0), "missing_price" (0: a store would list it at 0.00; only the marketplace, which falls
// back to the regular price, takes it), "invalid_msrp" (not a number, or below 0),
// "missing_category"; none when it can be sent. `platform` is the target store's, none for "any
// store".
std::optional<QString> publishProblem(const LocalProduct& product, const QList<LocalMedia>& media,
                                      std::optional<StorePlatform> platform);

} // namespace tessivane
