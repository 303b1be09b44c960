#pragma once

#include "core/platform/Launcher.h"
#include "providers/Provider.h"

#include <memory>

namespace tessivane {

// How the program starts other programs and opens files and addresses; tests record instead.
extern const Provider<std::shared_ptr<Launcher>> launcherProvider;

} // namespace tessivane
