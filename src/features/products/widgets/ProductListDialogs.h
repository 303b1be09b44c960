#pragma once

#include "controllers/products/ProductListController.h"

class QWidget;

namespace tessivane {

// The popups of the product list over `context`'s window, in the operator's language.
ProductListDialogs productListDialogs(QWidget* context, const L10n& l10n);

} // namespace tessivane
