/*
 * Gives each part of the workstation its registry and the shared current product, held by
 * reference and not owned, so both must outlive the part.
 */
#include "controllers/workstation/WorkstationPart.h"

#include "providers/L10nProvider.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "services/AppLogService.h"

namespace tessivane {

WorkstationPart::WorkstationPart(Registry& registry, CurrentProduct& current)
    : _registry(registry)
    , _current(current) {}

// Looks the provider up at each call instead of keeping its value in the part.
QString WorkstationPart::_t(const QString& key, const L10nParams& values) const {
    return _registry.read(l10nProvider).t(key, values);
}

void WorkstationPart::_log(const QString& message, bool isError) const {
    _registry.read(appLogProvider)->write(message, isError);
}

} // namespace tessivane
