#include "app/TessivaneApp.h"

#include "core/Router.h"
#include "providers/AuthProviders.h"
#include "providers/DatabaseProviders.h"
#include "providers/Registry.h"
#include "providers/RouterProvider.h"
#include "support/TemporaryHome.h"
#include "theme/WorkstationBackdrop.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessivane;

TEST(TessivaneApp, TitledWindowWithEveryPageOnTheGradientBackdrop) {
    // A catalogue of the test's own, never one an earlier build left in the shared test folder.
    const tessivane::test::TemporaryHome home;
    Registry registry;
    registry.overrideWith(authUserProvider, [](Ref&) -> QCoro::Task<std::optional<AuthUser>> {
        co_return AuthUser{"ops@shop.example"};
    });
    TessivaneApp window(registry);
    window.resize(400, 300);
    EXPECT_EQ(window.windowTitle(), "Tessivane");

    auto* backdrop = qobject_cast<WorkstationBackdrop*>(window.centralWidget());
    ASSERT_NE(backdrop, nullptr);
    EXPECT_NE(backdrop->page(), nullptr);
    // The workstation has read what it shows (the stores of its form) before it goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return registry.state(storesProvider).hasValue(); }));

    const QImage image = backdrop->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0).name(), "#667eea");
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1).name(), "#764ba2");

    registry.read(routerProvider)->go("/nowhere");
    EXPECT_EQ(backdrop->page(), nullptr);
}
