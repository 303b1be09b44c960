// Must not build: the task of a coroutine is dropped, and with it any error it raises.
#include "providers/Registry.h"
#include "providers/SettingsProviders.h"

void reloadSettings(tessivane::Registry& registry) {
    registry.future(tessivane::settingsProvider);
}
