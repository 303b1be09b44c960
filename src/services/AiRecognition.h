#pragma once

#include "core/Json.h"
#include "services/ProductDraft.h"

#include <QString>

#include <optional>

namespace tessivane {

// What a recognition answer proposes for a product form; an absent member leaves
// that field as it is.
struct RecognizedProduct {
    std::optional<QString> title = std::nullopt;
    std::optional<QString> description = std::nullopt;
    std::optional<QString> category = std::nullopt;
    std::optional<QString> brand = std::nullopt;

    // Title: "title", else the first line of a non-empty text "judgement". Description:
    // "description", else "desc", else "short_description". Category and brand: only a
    // non-empty text.
    static RecognizedProduct forWorkstation(const Json& answer);
    // The product editor reads less: title from "title", description from "description", else
    // "desc".
    static RecognizedProduct forEditor(const Json& answer);

    // Writes what is proposed into the draft's title, description, category and brand.
    void fill(ProductDraft& draft) const;
};

} // namespace tessivane
