#pragma once

namespace tessivane {

// The text fields of a product form (the workstation's and the product editor's), in the
// form's order.
enum class FormField {
    sku,
    location,
    title,
    description,
    price,
    msrp,
    category,
    brand,
    size,
    color,
    stock
};

} // namespace tessivane
