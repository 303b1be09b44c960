#pragma once

#include "providers/Provider.h"
#include "services/AuthUser.h"

#include <QString>

#include <optional>

namespace tessivane {

// Where the router sends a navigation to `path` (the location without its query), given the
// signed-in operator as the registry holds it; nothing when the navigation stands.
std::optional<QString> appRedirect(const AsyncValue<std::optional<AuthUser>>& user,
                                   const QString& path);

} // namespace tessivane
