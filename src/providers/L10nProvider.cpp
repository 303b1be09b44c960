/*
 * Derives the message lookup from the settings and lets widgets hear when it changes.
 */
#include "providers/L10nProvider.h"

#include "providers/Registry.h"
#include "providers/SettingsProviders.h"

namespace tessivane {

const Provider<L10n> l10nProvider{
    QStringLiteral("l10nProvider"),
    [](Ref& ref) {
        // Watches the state and not the future, so a lookup is available at once and is rebuilt
        // when the settings arrive.
        const auto settings = ref.watchState(settingsProvider);
        return L10n(settings.hasValue() ? settings.value->language
                                        : SettingsService::defaultLanguageFromSystem());
    },
};

void onLanguageChange(Registry& registry, QObject* receiver, std::function<void()> relabel) {
    QObject::connect(&registry, &Registry::changed, receiver,
                     [relabel = std::move(relabel)](const QString& key) {
                         // The registry announces changes of other entries through the same
                         // signal, so the key is compared first. The receiver as context ends the
                         // connection with its life.
                         if (key == l10nProvider.key) {
                             relabel();
                         }
                     });
}

} // namespace tessivane
