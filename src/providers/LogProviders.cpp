/*
 * Builds the activity log on first read, watching no other entry.
 */
#include "providers/LogProviders.h"

namespace tessivane {

const Provider<std::shared_ptr<AppLogService>> appLogProvider{
    QStringLiteral("appLogProvider"),
    [](Ref&) { return std::make_shared<AppLogService>(); },
};

} // namespace tessivane
