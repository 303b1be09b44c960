/*
 * Decides from the sign-in state and the path alone whether a navigation is sent elsewhere; while
 * the state is loading it lets everything stand.
 */
#include "providers/AppRedirect.h"

namespace tessivane {

std::optional<QString> appRedirect(const AsyncValue<std::optional<AuthUser>>& user,
                                   const QString& path) {
    if (user.isLoading()) {
        return std::nullopt;
    }
    const bool signedIn = user.hasValue() && user.value->has_value();
    const bool onLogin = path == QLatin1String("/login");
    if (!signedIn && !onLogin) {
        return QStringLiteral("/login");
    }
    if (signedIn && onLogin) {
        return QStringLiteral("/");
    }
    // Only a signed-in operator gets this far with such a path. "/devices/7" goes to the start
    // page, but "/devices" without the last slash stands.
    if (path == QLatin1String("/stores") || path == QLatin1String("/settings") ||
        path.startsWith(QLatin1String("/devices/"))) {
        return QStringLiteral("/");
    }
    return std::nullopt;
}

} // namespace tessivane
