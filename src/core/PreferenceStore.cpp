/*
 * Opens the per-user INI settings store and converts its error status into an exception; opening
 * alone throws nothing for it, so callers run the check themselves.
 */
#include "core/PreferenceStore.h"

#include "core/AppError.h"

namespace tessivane {

std::unique_ptr<QSettings> openPreferenceStore() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Tessivane"));
}

void checkPreferenceStore(const QSettings& store) {
    if (store.status() != QSettings::NoError) {
        throw AppError(QStringLiteral("preference_store_unavailable"));
    }
}

} // namespace tessivane
