#pragma once

#include "providers/Provider.h"
#include "services/AuthService.h"
#include "services/AuthUser.h"

#include <memory>
#include <optional>

namespace tessivane {

class Registry;

extern const Provider<std::shared_ptr<AuthService>> authServiceProvider;
// The signed-in operator, or none; invalidate after every sign-in, registration and sign-out.
extern const AsyncProvider<std::optional<AuthUser>> authUserProvider;

// Signs the operator out; the router then moves to the sign-in page.
QCoro::Task<> signOut(Registry& registry);

} // namespace tessivane
