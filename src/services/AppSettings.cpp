/*
 * Copies the settings with the given changes applied.
 */
#include "services/AppSettings.h"

namespace tessivane {

AppSettings AppSettings::copyWith(const Changes& changes) const {
    AppSettings next = *this;
// For photoLimit this becomes next.photoLimit = changes.photoLimit.value_or(photoLimit); new list
// entries are covered automatically.
#define TESSIVANE_SETTING_COPY(type, name, key, fallback) next.name = changes.name.value_or(name);
    TESSIVANE_APP_SETTINGS(TESSIVANE_SETTING_COPY)
#undef TESSIVANE_SETTING_COPY
    return next;
}

} // namespace tessivane
