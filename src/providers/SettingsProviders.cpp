/*
 * Loads the settings through the shared service and keeps them until either entry is invalidated.
 */
#include "providers/SettingsProviders.h"

#include "providers/Registry.h"

namespace tessivane {

const Provider<std::shared_ptr<SettingsService>> settingsServiceProvider{
    QStringLiteral("settingsServiceProvider"),
    [](Ref&) { return std::make_shared<SettingsService>(); },
};

const AsyncProvider<AppSettings> settingsProvider{
    QStringLiteral("settingsProvider"),
    [](Ref& ref) -> QCoro::Task<AppSettings> {
        // Held in the coroutine frame, so the service outlives the load even if its entry is
        // dropped meanwhile.
        const auto service = ref.watch(settingsServiceProvider);
        auto loading = service->load();
        co_return co_await loading;
    },
};

} // namespace tessivane
