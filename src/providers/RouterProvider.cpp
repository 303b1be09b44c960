/*
 * Builds the router and keeps it in step with the sign-in state, which it looks up at each
 * redirect.
 */
#include "providers/RouterProvider.h"

#include "providers/AppRedirect.h"
#include "providers/AuthProviders.h"
#include "providers/Registry.h"

namespace tessivane {

const Provider<std::shared_ptr<Router>> routerProvider{
    QStringLiteral("routerProvider"),
    [](Ref& ref) {
        // The registry is captured because ref lives only during the build. Reading through
        // state() records no dependency, so a sign-in change refreshes this router and does not
        // throw it away.
        Registry* registry = &ref.registry();
        auto router = std::make_shared<Router>([registry](const QString& path) {
            return appRedirect(registry->state(authUserProvider), path);
        });
        const auto connection = QObject::connect(registry, &Registry::changed, router.get(),
                                                 [router = router.get()](const QString& key) {
                                                     if (key == authUserProvider.key) {
                                                         router->refresh();
                                                     }
                                                 });
        // Other holders may keep the router after its entry is dropped; disconnecting stops its
        // refreshes.
        ref.onDispose([connection] { QObject::disconnect(connection); });
        return router;
    },
};

} // namespace tessivane
