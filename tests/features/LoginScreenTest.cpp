/*
 * Tests signing in and registering through the real login screen, then the shell's navigation
 * rail, update prompt and scale indicator. The login tests type into the widgets, submit, and
 * compare the controller's state with the accounts stored in a temporary database. The shell tests
 * need no database: they override the user provider, and where needed the scheduler or the scale
 * service, before building the shell. Submissions run asynchronously, so tests wait for the
 * controller to stop being busy before they judge the result.
 */
#include "features/auth/LoginScreen.h"

#include "controllers/auth/LoginController.h"
#include "core/AppConfig.h"
#include "core/LocalPrefs.h"
#include "features/shell/AppShell.h"
#include "providers/AuthProviders.h"
#include "providers/DatabaseProviders.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/ScaleProviders.h"
#include "providers/SchedulerProviders.h"
#include "support/Await.h"
#include "support/FakeSerialBackend.h"
#include "support/ManualScheduler.h"
#include "support/RawSqlite.h"
#include "support/RegistryOverrides.h"
#include "support/TestDatabase.h"
#include "theme/WsActionButton.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// Gives each test its own database, registry and login screen. The overrides are set before the
// screen is built, so that whatever it reads from the registry is already the test's version.
class Login : public ::testing::Test {
protected:
    void SetUp() override {
        useDatabase(registry, &t.db());
        registry.overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
        // Preferences are reached through a shared instance, so a session id left by an earlier
        // test could otherwise carry over into this one.
        LocalPrefs::instance().remove("tessivane_session_user_id");
        // Device registration after sign-in goes to a closed loopback port.
        AppConfig::cloudApiBaseUrl = "http://127.0.0.1:1";
        screen = std::make_unique<LoginScreen>(registry);
    }

    QLineEdit* field(const char* name) { return screen->findChild<QLineEdit*>(name); }
    LoginController& login() { return screen->controller(); }
    WsActionButton* submit() { return screen->findChild<WsActionButton*>("submit"); }
    // Counts rows over a separate raw connection, so the result reflects what was really written
    // to the file rather than what the app's own objects hold.
    qlonglong accounts() {
        return RawSqlite(t.path()).scalar("SELECT COUNT(*) FROM local_users").toLongLong();
    }
    // Lets the submission run to its end.
    void settle() {
        // Gives up after about 200 × 10 ms, so a submission that hangs fails the next expectation
        // instead of blocking the run.
        for (int i = 0; i < 200 && login().isBusy(); ++i) {
            QTest::qWait(10);
        }
    }

    // Members are destroyed in reverse order: the screen goes first, then the registry it refers
    // to, then the database the registry uses.
    TestDatabase t;
    Registry registry;
    std::unique_ptr<LoginScreen> screen;
};

} // namespace

TEST_F(Login, ReturnSubmitsAndTheEmailFieldTakesTheKeyboard) {
    screen->show();
    QApplication::setActiveWindow(screen.get());
    // Keyboard focus is given to a field only in an active window, so the focus checks below would
    // be meaningless without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return field("email")->hasFocus(); }));
    field("email")->setText("ops@shop.example");
    field("password")->setText("wrong1");
    QTest::keyClick(field("password"), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !login().errorText().isEmpty(); }));
    EXPECT_EQ(login().errorText(), "Invalid email or password");

    // Register and back: the e-mail field has the keyboard each time.
    field("password")->setFocus();
    screen->findChild<QPushButton*>("toggle")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return field("email")->hasFocus(); }));
    field("password")->setFocus();
    screen->findChild<QPushButton*>("toggle")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return field("email")->hasFocus(); }));
}

TEST_F(Login, ShortPasswordIsRefusedBeforeAnyStorageAndTogglingKeepsFields) {
    screen->findChild<QPushButton*>("toggle")->click();
    ASSERT_TRUE(login().isRegisterMode());
    field("email")->setText("ops@shop.example");
    field("password")->setText("12345");
    submit()->click();
    // The refusal is already there right after the click, without waiting, which shows that the
    // length is checked before any asynchronous work begins.
    EXPECT_EQ(login().errorText(), "Password must be at least 6 characters");
    EXPECT_FALSE(login().isBusy());
    EXPECT_EQ(accounts(), 0);

    screen->findChild<QPushButton*>("toggle")->click();
    EXPECT_FALSE(login().isRegisterMode());
    EXPECT_EQ(field("email")->text(), "ops@shop.example");
    // Switching mode leaves the old message standing as well as the typed text; the next
    // submission replaces it.
    EXPECT_EQ(login().errorText(), "Password must be at least 6 characters");

    field("password")->clear();
    submit()->click();
    EXPECT_EQ(login().errorText(), "Enter email and password");
}

TEST_F(Login, RegisterSignsInAndFailuresShowTheFormattedError) {
    field("email")->setText("nobody@shop.example");
    // The same five characters that registration refuses are accepted for an attempt here: in
    // sign-in mode the length rule does not apply, and the answer is the general one about wrong
    // credentials.
    field("password")->setText("12345");
    submit()->click();
    EXPECT_TRUE(login().isBusy());
    // While busy the button has no action, so a second click cannot start another submission.
    EXPECT_FALSE(submit()->hasAction());
    settle();
    EXPECT_EQ(login().errorText(), "Invalid email or password");
    EXPECT_TRUE(submit()->hasAction());

    // The e-mail typed above is still in its field, so registering needs just a new password.
    screen->findChild<QPushButton*>("toggle")->click();
    field("password")->setText("secret12");
    submit()->click();
    settle();
    EXPECT_TRUE(login().errorText().isEmpty());
    EXPECT_EQ(accounts(), 1);
    // Registering also signs in: the user provider yields the new account without a separate
    // login.
    const auto user = await(registry.future(authUserProvider));
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->email, "nobody@shop.example");
}

TEST(AppShellRail, SelectionFollowsTheLocation) {
    // The query string is ignored, and the pages below /products keep the products entry selected.
    const std::vector<std::pair<QString, int>> cases{
        {"/", 0}, {"/?id=p1", 0}, {"/products", 1}, {"/products/new", 1}, {"/products/p1", 1}};
    for (const auto& [location, index] : cases) {
        EXPECT_EQ(AppShell::_indexForLocation(location), index) << location.toStdString();
    }
    Registry registry;
    registry.overrideWith(authUserProvider, [](Ref&) -> QCoro::Task<std::optional<AuthUser>> {
        co_return AuthUser{"ops@shop.example"};
    });
    registry.overrideWith(l10nProvider, [](Ref&) { return L10n("es-MX"); });
    AppShell shell(registry);
    shell.showPage(new QWidget(), "/products/p1");
    EXPECT_EQ(shell.selectedIndex(), 1);
    EXPECT_EQ(shell.findChild<QAbstractButton*>("nav1")->text(), "Productos");
    shell.showPage(new QWidget(), "/");
    EXPECT_EQ(shell.selectedIndex(), 0);
}

TEST(AppShellRail, OffersAnUpdateOnceAfterTheFirstFrame) {
    Registry registry;
    auto scheduler = std::make_shared<ManualScheduler>();
    registry.overrideWith(schedulerProvider,
                          [scheduler](Ref&) -> std::shared_ptr<Scheduler> { return scheduler; });
    registry.overrideWith(authUserProvider, [](Ref&) -> QCoro::Task<std::optional<AuthUser>> {
        co_return std::nullopt;
    });
    AppShell shell(registry);
    shell.show();
    QCoreApplication::processEvents();
    // The prompt is not shown at once but queued with a delay of 800 ms, which the manual
    // scheduler holds until runAll().
    ASSERT_EQ(scheduler->pending.size(), 1u);
    EXPECT_EQ(scheduler->pending[0].delay, std::chrono::milliseconds(800));
    EXPECT_TRUE(shell.updatePromptStarted());
    scheduler->runAll();

    // Showing the shell a second time must not queue the prompt again, so the queue stays empty.
    shell.hide();
    shell.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(scheduler->pending.empty());
}

TEST(AppShellRail, TheScaleDotFollowsThePort) {
    Registry registry;
    auto backend = std::make_shared<FakeSerialBackend>();
    backend->listed = {"COM3"};
    auto scale = std::make_shared<ScaleService>(backend, std::make_shared<ManualScheduler>());
    registry.overrideWith(scaleServiceProvider,
                          [scale](Ref&) -> std::shared_ptr<ScaleService> { return scale; });
    registry.overrideWith(authUserProvider, [](Ref&) -> QCoro::Task<std::optional<AuthUser>> {
        co_return std::nullopt;
    });
    AppShell shell(registry);
    auto* dot = shell.findChild<QWidget*>("scaleDot");
    ASSERT_NE(dot, nullptr);
    // The dot is judged by one pixel of its rendering; grab() paints the widget on the spot, even
    // though the shell is not shown, so each change of the port is visible without running the
    // event loop.
    EXPECT_EQ(dot->grab().toImage().pixelColor(8, 8).name(), "#f44336");
    scale->open("COM3");
    EXPECT_EQ(dot->grab().toImage().pixelColor(8, 8).name(), "#4caf50");
    scale->close();
    EXPECT_EQ(dot->grab().toImage().pixelColor(8, 8).name(), "#f44336");
}
