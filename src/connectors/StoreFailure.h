#pragma once

#include <QString>

#include <chrono>
#include <exception>
#include <optional>

namespace tessivane {

// How a store's failure bears on sending again.
enum class FailureKind {
    none,
    // The store refused what was sent (a 4xx but 401, 403 and 429), or the program itself could
    // not send it (a file it cannot read): the operator has to change something.
    refused,
    // 401 or 403, or an app's login the shop refused: the store's credentials or their
    // permissions.
    unauthorized,
    // A 5xx, a 429, a timeout, no connection, the store throttling: the same send may go
    // through later.
    transient,
    // Anything the program cannot judge (an answer without the product): tried again later.
    unclear,
};

FailureKind failureKindOf(const std::exception_ptr& error);
// The wait a store's refusal asked for (Retry-After), when it asked for one.
std::optional<std::chrono::milliseconds> retryAfterOf(const std::exception_ptr& error);

} // namespace tessivane
