#pragma once

#include "data/LocalProduct.h"

#include <QString>

#include <span>
#include <variant>

namespace tessivane {

// The product's fields an operator types or picks, by name. Nothing depends on the order of
// the enumerators: every list of fields is the table below.
enum class FormField {
    sku,
    location,
    title,
    description,
    price,
    msrp,
    stock,
    category,
    brand,
    size,
    color
};

// How a field is typed and stored.
enum class FieldKind {
    line,      // one line of text
    multiline, // several lines of text
    choice,    // a text picked from a list (the workstation) or typed (the product page)
    decimal,   // a number, such as a price
    whole,     // a whole number of 0 or more
};

// Where a field lives in the product's record.
using ProductMember =
    std::variant<QString LocalProduct::*, double LocalProduct::*, qint64 LocalProduct::*>;

// The type a ProductMember alternative points at: QString, double or qint64.
template <typename Member> struct MemberValueOf;
template <typename Value> struct MemberValueOf<Value LocalProduct::*> { using type = Value; };
template <typename Member> using MemberValue = typename MemberValueOf<Member>::type;

// One row of the field table.
struct ProductField {
    FormField field;
    // The field's name: the command line's option ("--" + name) and the object names of its
    // widgets.
    const char* name;
    // The message key of its label.
    const char* labelKey;
    FieldKind kind;
    // A product cannot be submitted without it.
    bool required;
    // Shares a row with its neighbour on a wide form.
    bool half;
    ProductMember member;
    // Its column in the export's products.csv.
    const char* csvColumn;
    // What Clear Form leaves in it; none keeps it (the next product likely shares it).
    const char* clearedTo;
};

// Every field, in the order the forms show them.
std::span<const ProductField> productFields();
const ProductField& productField(FormField field);

} // namespace tessivane
