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
};

} // namespace tessivane
