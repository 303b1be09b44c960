/*
 * Supplies the authentication service and the current user read through it, and ties signing out
 * to a fresh read of that user.
 */
#include "providers/AuthProviders.h"

#include "providers/DatabaseProviders.h"
#include "providers/Registry.h"

namespace tessivane {

const Provider<std::shared_ptr<AuthService>> authServiceProvider{
    QStringLiteral("authServiceProvider"),
    [](Ref& ref) {
        // The service gets a function, not an opened database, so the future is requested when it
        // calls. The plain pointer requires the registry to outlive the service.
        Registry* registry = &ref.registry();
        return std::make_shared<AuthService>(
            [registry] { return registry->future(databaseProvider); });
    },
};

const AsyncProvider<std::optional<AuthUser>> authUserProvider{
    QStringLiteral("authUserProvider"),
    [](Ref& ref) -> QCoro::Task<std::optional<AuthUser>> {
        const auto service = ref.watch(authServiceProvider);
        auto loading = service->getCurrentUser();
        co_return co_await loading;
    },
};

QCoro::Task<> signOut(Registry& registry) {
    const auto auth = registry.read(authServiceProvider);
    auto signingOut = auth->logout();
    co_await signingOut;
    // Follows the finished logout, because a reload started earlier could still find the old user.
    registry.invalidate(authUserProvider);
}

} // namespace tessivane
