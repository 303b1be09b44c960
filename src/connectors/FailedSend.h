#pragma once

#include "connectors/StoreConnector.h"

#include <exception>

namespace tessivane {

// A create, update or ending that failed: the store's words (storeErrorText), how the failure
// bears on sending again, and the wait the store asked for.
PublishResult failedResult(const std::exception_ptr& error);
// A look-up by SKU that failed, the same way.
SkuSearch failedSearch(const std::exception_ptr& error);

} // namespace tessivane
