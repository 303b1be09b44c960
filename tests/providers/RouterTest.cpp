/*
 * Checks where the app sends an operator, from the pure redirect rules through the parsing of
 * locations to a live router. The router test replaces the session provider with a build that
 * waits for a signal, so the test decides when the session becomes known. Each change of session
 * then makes the router apply the redirect rules to its current location again.
 */
#include "core/Router.h"

#include "providers/AppRedirect.h"
#include "providers/AuthProviders.h"
#include "providers/Registry.h"
#include "providers/RouterProvider.h"
#include "support/Await.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

using UserState = AsyncValue<std::optional<AuthUser>>;

// A default-constructed state counts as loading, which the rules must keep apart from a settled
// answer without a user.
UserState loading() {
    return {};
}
// Settled, with an empty user inside: the session was read and nobody is signed in.
UserState signedOut() {
    return {UserState::State::value, std::optional<AuthUser>(), nullptr};
}
UserState signedIn() {
    return {UserState::State::value, std::optional<AuthUser>(AuthUser{"ops@shop.example"}),
            nullptr};
}
UserState failed() {
    return {UserState::State::error, std::nullopt,
            std::make_exception_ptr(std::runtime_error("session unreadable"))};
}

// A stand-in for the session: signed out or in, settled when the test says so.
class SessionSignal : public QObject {
    Q_OBJECT
signals:
    void known();
};

} // namespace

TEST(AppRedirect, RulesInOrder) {
    // An empty expected value means the location stays as it is; who only labels a failing row.
    struct Case {
        const char* who;
        UserState user;
        QString path;
        std::optional<QString> expected;
    };
    // The signed-in rows show that whole paths are compared, not prefixes: "/settings" goes to "/"
    // while "/settings/x" stays, and "/devices/scale" goes while "/devices" stays. A failed
    // session is treated like a signed-out one.
    const std::vector<Case> cases{
        {"loading", loading(), "/products/42", std::nullopt},
        {"loading", loading(), "/login", std::nullopt},
        {"out", signedOut(), "/products/42", "/login"},
        {"out", signedOut(), "/", "/login"},
        {"out", signedOut(), "/login", std::nullopt},
        {"error", failed(), "/products", "/login"},
        {"in", signedIn(), "/login", "/"},
        {"in", signedIn(), "/stores", "/"},
        {"in", signedIn(), "/settings", "/"},
        {"in", signedIn(), "/devices/scale", "/"},
        {"in", signedIn(), "/devices", std::nullopt},
        {"in", signedIn(), "/products/new", std::nullopt},
        {"in", signedIn(), "/settings/x", std::nullopt},
        {"in", signedIn(), "/", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(appRedirect(c.user, c.path), c.expected) << c.who << " " << c.path.toStdString();
    }
}

TEST(RouteMatch, RoutesAndParameters) {
    EXPECT_EQ(RouteMatch::resolve("/?id=abc")->route, Route::workstation);
    EXPECT_EQ(RouteMatch::resolve("/?id=abc")->queryParams.value("id"), "abc");
    // The fixed path has to win over the parameter route, or this would open a product whose id is
    // "new".
    EXPECT_EQ(RouteMatch::resolve("/products/new")->route, Route::productNew);
    EXPECT_EQ(RouteMatch::resolve("/products/p-1")->pathParams.value("id"), "p-1");
    EXPECT_EQ(RouteMatch::resolve("/login")->route, Route::login);
    EXPECT_FALSE(RouteMatch::resolve("/devices").has_value());
    // A parameter covers one path segment, so an extra segment matches no route.
    EXPECT_FALSE(RouteMatch::resolve("/products/a/b").has_value());
}

TEST(Router, FollowsTheSignedInOperator) {
    Registry registry;
    SessionSignal session;
    std::optional<AuthUser> user;
    // The override has to be in place before routerProvider is read. Its build reads user only
    // after the signal, so whatever the test has assigned by then is the result.
    registry.overrideWith(authUserProvider, [&](Ref&) -> QCoro::Task<std::optional<AuthUser>> {
        auto knowing = qCoro(&session, &SessionSignal::known);
        co_await knowing;
        co_return user;
    });
    auto router = registry.read(routerProvider);

    // While the session is being read nothing redirects.
    EXPECT_EQ(router->location(), "/");
    router->go("/products/42");
    EXPECT_EQ(router->location(), "/products/42");

    // The session becomes known once: the redirect is asked again once, and moves once.
    QSignalSpy moves(router.get(), &Router::locationChanged);
    emit session.known();
    QCoreApplication::processEvents();
    EXPECT_EQ(router->location(), "/login");
    EXPECT_EQ(moves.count(), 1);

    user = AuthUser{"ops@shop.example"};
    // The order matters: a signal is lost on a build that is not yet waiting, so the invalidation
    // must restart the build before known is emitted. From "/login" a signed-in user is then sent
    // to "/".
    registry.invalidate(authUserProvider);
    emit session.known();
    QCoreApplication::processEvents();
    EXPECT_EQ(router->location(), "/");
    EXPECT_EQ(router->match()->route, Route::workstation);

    router->go("/products/42?tab=media");
    EXPECT_EQ(router->match()->pathParams.value("id"), "42");
    router->go("/devices/scale");
    // The rules also apply to a direct go, and at once, since no events are processed in between.
    EXPECT_EQ(router->location(), "/");
}

#include "RouterTest.moc"
