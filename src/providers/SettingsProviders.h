#pragma once

#include "providers/Provider.h"
#include "services/AppSettings.h"
#include "services/SettingsService.h"

#include <memory>

namespace tessivane {

extern const Provider<std::shared_ptr<SettingsService>> settingsServiceProvider;
// The loaded settings; invalidate after every save so every reader reloads.
extern const AsyncProvider<AppSettings> settingsProvider;

} // namespace tessivane
