#pragma once

#include <QSettings>

#include <memory>

namespace tessivane {

// The per-user preference store "Tessivane" (an INI file in the user's configuration folder).
// Tests redirect it with QSettings::setPath for the INI format and user scope.
std::unique_ptr<QSettings> openPreferenceStore();

// Fails with "preference_store_unavailable" when the store reports an access or format error.
void checkPreferenceStore(const QSettings& store);

} // namespace tessivane
