#include "providers/AuthProviders.h"

#include "providers/Registry.h"

namespace tessivane {

const Provider<std::shared_ptr<AuthService>> authServiceProvider{
    QStringLiteral("authServiceProvider"),
    [](Ref& ref) { return std::make_shared<AuthService>(ref.registry()); },
};

const AsyncProvider<std::optional<AuthUser>> authUserProvider{
    QStringLiteral("authUserProvider"),
    [](Ref& ref) -> QCoro::Task<std::optional<AuthUser>> {
        const auto service = ref.watch(authServiceProvider);
        co_return co_await service->getCurrentUser();
    },
};

} // namespace tessivane
