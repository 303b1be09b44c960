#pragma once

#include "providers/Provider.h"
#include "services/AuthUser.h"

#include <optional>

namespace tessivane {

// The signed-in operator, or none. No account service exists yet, so nobody is signed in
// unless a caller overrides this entry.
extern const AsyncProvider<std::optional<AuthUser>> authUserProvider;

} // namespace tessivane
