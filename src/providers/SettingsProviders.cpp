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
        const auto service = ref.watch(settingsServiceProvider);
        auto loading = service->load();
        co_return co_await loading;
    },
};

const Provider<L10n> l10nProvider{
    QStringLiteral("l10nProvider"),
    [](Ref& ref) {
        const auto settings = ref.watchState(settingsProvider);
        return L10n(settings.hasValue() ? settings.value->language
                                        : SettingsService::defaultLanguageFromSystem());
    },
};

} // namespace tessivane
