#include "providers/AuthProviders.h"

namespace tessivane {

const AsyncProvider<std::optional<AuthUser>> authUserProvider{
    QStringLiteral("authUserProvider"),
    [](Ref&) -> QCoro::Task<std::optional<AuthUser>> { co_return std::nullopt; },
};

} // namespace tessivane
