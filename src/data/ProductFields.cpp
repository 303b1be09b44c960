/*
 * Holds the one table that describes the product's editable fields and hands it out as a read-only
 * view or a single row. The forms follow the table's order, so moving a row moves its field on
 * screen. Both functions refer to static storage, so what they return stays valid while the
 * program runs.
 */
#include "data/ProductFields.h"

#include <algorithm>
#include <array>

namespace tessivane {

namespace {

using enum FormField;
using enum FieldKind;

// Null marks a field whose content survives Clear Form, so it must stay distinct from every text.
constexpr const char* kKept = nullptr;

// Fields marked half stand in neighbouring pairs: price with msrp, category with brand, size with
// color. Moving one alone splits its pair.
const std::array kFields{
    ProductField{sku, "sku", "ws.sku", line, false, false, &LocalProduct::sku, "sku", ""},
    ProductField{location, "location", "ws.location", line, false, false,
                 &LocalProduct::locationCode, "location", ""},
    ProductField{title, "title", "ws.title", line, true, false, &LocalProduct::title, "title", ""},
    ProductField{description, "description", "ws.desc", multiline, false, false,
                 &LocalProduct::description, "description", ""},
    ProductField{price, "price", "ws.price", decimal, true, true, &LocalProduct::price, "price",
                 kKept},
    ProductField{msrp, "msrp", "ws.msrp", decimal, true, true, &LocalProduct::msrp, "msrp", kKept},
    ProductField{stock, "stock", "ws.stock", whole, false, false, &LocalProduct::stock, "stock",
                 "1"},
    ProductField{category, "category", "ws.category", choice, true, true, &LocalProduct::category,
                 "category", kKept},
    ProductField{brand, "brand", "ws.brand", choice, false, true, &LocalProduct::brand, "brand",
                 ""},
    ProductField{size, "size", "ws.size", choice, false, true, &LocalProduct::size, "size", kKept},
    ProductField{color, "color", "ws.color", choice, false, true, &LocalProduct::color, "color",
                 ""},
};

} // namespace

std::span<const ProductField> productFields() {
    return kFields;
}

// Relies on each FormField having a row, because the search result is dereferenced as it is. A new
// enumerator needs its row in the same change.
const ProductField& productField(FormField field) {
    return *std::find_if(kFields.begin(), kFields.end(),
                         [field](const ProductField& row) { return row.field == field; });
}

} // namespace tessivane
