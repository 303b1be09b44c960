#pragma once

#include "core/L10n.h"
#include "providers/Provider.h"
#include "services/AppSettings.h"
#include "services/SettingsService.h"

#include <memory>

namespace tessivane {

extern const Provider<std::shared_ptr<SettingsService>> settingsServiceProvider;
// The loaded settings; invalidate after every save so every reader reloads.
extern const AsyncProvider<AppSettings> settingsProvider;
// The message lookup in the settings' language; while the settings load, or when they
// failed, in the system's language. Follows settingsProvider.
extern const Provider<L10n> l10nProvider;

} // namespace tessivane
