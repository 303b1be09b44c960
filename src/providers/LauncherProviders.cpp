/*
 * Supplies the system launcher under its base type, so another Launcher can replace it.
 */
#include "providers/LauncherProviders.h"

namespace tessivane {

const Provider<std::shared_ptr<Launcher>> launcherProvider{
    QStringLiteral("launcherProvider"),
    [](Ref&) -> std::shared_ptr<Launcher> { return std::make_shared<SystemLauncher>(); },
};

} // namespace tessivane
