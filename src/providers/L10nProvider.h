#pragma once

#include "core/L10n.h"
#include "providers/Provider.h"

#include <functional>

class QObject;

namespace tessivane {

class Registry;

// The message lookup in the settings' language; while the settings load, or when they
// failed, in the system's language. Follows settingsProvider.
extern const Provider<L10n> l10nProvider;

// Calls `relabel` each time the operator's language changes, while `receiver` exists.
void onLanguageChange(Registry& registry, QObject* receiver, std::function<void()> relabel);

} // namespace tessivane
