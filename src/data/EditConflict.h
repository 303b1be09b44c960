#pragma once

#include "core/AppError.h"
#include "data/LocalProduct.h"

namespace tessivane {

// A save of a product read at a version the catalogue has moved past: another desk (or another
// window) saved it meanwhile. Carries what the catalogue holds now, so that the operator can
// keep their edit, take the other one or compare them; nothing was written.
class EditConflict : public AppError {
public:
    explicit EditConflict(LocalProduct theirs)
        : AppError(QStringLiteral("product_changed_elsewhere"))
        , _theirs(std::move(theirs)) {}

    const LocalProduct& theirs() const { return _theirs; }

private:
    LocalProduct _theirs;
};

} // namespace tessivane
