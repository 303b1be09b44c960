#pragma once

#include "services/ProductDraft.h"

#include <QString>

#include <optional>

namespace tessivane {

// The workstation's current product: the draft the form edits and the catalogue product it
// was loaded from, if any.
struct CurrentProduct {
    ProductDraft draft = ProductDraft::blank(QStringLiteral("1.00"));
    std::optional<QString> loadedId = std::nullopt;
    // The weight came with a stored or marketplace product: the scale replaces it only with a
    // change it reports afterwards, or when the operator weighs.
    bool weightHeld = false;
};

} // namespace tessivane
