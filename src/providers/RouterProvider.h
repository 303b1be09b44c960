#pragma once

#include "core/Router.h"
#include "providers/Provider.h"

#include <memory>

namespace tessivane {

// The router of the window: starts at "/", redirects by the signed-in operator and runs the
// redirect again whenever authUserProvider changes.
extern const Provider<std::shared_ptr<Router>> routerProvider;

} // namespace tessivane
