/*
 * Turns a caught exception into a failed PublishResult or SkuSearch, reading text and failure kind
 * from the same pointer; only the PublishResult also carries the wait.
 */
#include "connectors/FailedSend.h"

#include "connectors/StoreErrors.h"

namespace tessivane {

PublishResult failedResult(const std::exception_ptr& error) {
    return PublishResult{.success = false,
                         .error = storeErrorText(error),
                         .failure = failureKindOf(error),
                         .retryAfter = retryAfterOf(error)};
}

SkuSearch failedSearch(const std::exception_ptr& error) {
    return SkuSearch::failed(storeErrorText(error), failureKindOf(error));
}

} // namespace tessivane
