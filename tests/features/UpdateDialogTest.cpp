/*
 * Plays the update dialog, the start-up offer and the about panel against local servers that stand
 * for the update service and the installer download. announce() sets the manifest, offer() turns
 * it into an update through a real check, and open() shows the dialog and hands back a task that
 * ends when the dialog closes. A test therefore closes the dialog before it awaits that task. The
 * installer is never run and the process never exits: a recording launcher, a manual scheduler and
 * a list of exit codes take their place.
 */
#include "features/update/UpdateDialog.h"

#include "controllers/update/AboutController.h"
#include "controllers/update/UpdateDialogController.h"
#include "core/AppConfig.h"
#include "core/LocalPrefs.h"
#include "core/platform/PlatformName.h"
#include "features/update/AboutPanel.h"
#include "providers/L10nProvider.h"
#include "providers/LauncherProviders.h"
#include "providers/Registry.h"
#include "providers/SettingsProviders.h"
#include "providers/UpdateProviders.h"
#include "support/Await.h"
#include "support/InstallerSite.h"
#include "support/ManualScheduler.h"
#include "support/RecordingLauncher.h"
#include "theme/Spinner.h"
#include "theme/WsPopup.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

class UpdateScreens : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cache.isValid());
        // Both settings are global to the process; TearDown puts them back in this same order,
        // version first.
        saved = {AppConfig::version, AppConfig::cloudApiBaseUrl};
        AppConfig::version = "2.3.0";
        AppConfig::cloudApiBaseUrl = cloud.baseUrl();
        // These preferences outlive a test. A skipped version left behind would suppress an offer,
        // and old cache data would describe an installer from another test's folder.
        LocalPrefs::instance().remove("tessivane_update_skipped_version");
        LocalPrefs::instance().remove("tessivane_update_cache_meta");
        cloud.server().Get("/api/v1/site/app/update",
                           [this](const httplib::Request&, httplib::Response& res) {
                               // The server answers on a thread of its own while the test may be
                               // replacing the manifest, so both sides take the lock.
                               std::lock_guard lock(mutex);
                               res.set_content(manifest, "application/json");
                           });
        registry.overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
        registry.overrideWith(launcherProvider,
                              [this](Ref&) -> std::shared_ptr<Launcher> { return launcher; });
        // Every way out of the process is replaced, and the cache is a temporary folder. The
        // platform is fixed, so the launch step is the same on whatever system the tests run.
        registry.overrideWith(updateServiceProvider, [this](Ref&) {
            return std::make_shared<UpdateService>(
                UpdateService::Environment{.launcher = launcher,
                                           .scheduler = scheduler,
                                           .exit = [this](int code) { exits.push_back(code); },
                                           .cacheDir = cache.path(),
                                           .platform = "windows"});
        });
        window.resize(1000, 800);
        window.show();
    }
    void TearDown() override {
        AppConfig::version = saved[0];
        AppConfig::cloudApiBaseUrl = saved[1];
    }

    // Builds an offer whose hash matches the served installer, so downloads pass the check unless
    // a test changes the hash or the address. The notes have blanks around them on purpose: the
    // dialog is expected to show them trimmed.
    void announce(const QString& latest, bool force = false) {
        std::lock_guard lock(mutex);
        manifest =
            QStringLiteral(R"({"ok": true, "update_available": true, "latest": "%1",
                                      "current": "2.3.0", "url": "%2", "sha256": "%3",
                                      "force": %4, "notes": "  Faster labels  "})")
                .arg(latest, site.url("setup.exe"), sha256Of(site.data), force ? "true" : "false")
                .toStdString();
    }
    AppUpdateInfo offer(const QString& latest, bool force = false) {
        announce(latest, force);
        // The check may answer with nothing, but the manifest just announced always has an update
        // in it, so the result is dereferenced at once.
        return *await(updates().checkForUpdate("en"));
    }
    UpdateService& updates() { return *registry.read(updateServiceProvider); }

    // Opens the dialog as the shell does; the task completes when it closes.
    QCoro::Task<> open(const AppUpdateInfo& info) {
        return showAppUpdateDialog(&window, registry, info);
    }
    UpdateDialog* dialog() { return window.findChild<UpdateDialog*>(); }
    // Needs an open dialog, as button() and shown() do; dialog() is null before open() and after
    // closing.
    UpdateDialogController& state() { return dialog()->controller(); }
    QPushButton* button(const char* name) { return dialog()->findChild<QPushButton*>(name); }
    // A label that is missing or hidden reads as empty, so one comparison covers both the text and
    // whether the user can see it.
    QString shown(const char* name) {
        auto* label = dialog()->findChild<QLabel*>(name);
        return label != nullptr && label->isVisible() ? label->text() : QString();
    }
    // Allows ten seconds, twice the default, since the conditions wait for real downloads and hash
    // checks.
    bool settle(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

    InstallerSite site{randomBytes(96 * 1024)};
    TestHttpServer cloud;
    std::mutex mutex;
    std::string manifest = "{}";
    QTemporaryDir cache;
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::vector<int> exits;
    Registry registry;
    // Declared after the registry, so the window and any dialog still in it are destroyed while
    // the registry exists.
    QWidget window;
    QStringList saved;
};

} // namespace

TEST(UpdateDialogProgress, PercentIsRoundedAndKeptInRange) {
    // The fraction is multiplied by 100, rounded to the nearest whole number and kept from 0 to
    // 100: 0.005 becomes 0.5 and rounds up to 1, 0.004 rounds down to 0, and 1.2 and -0.1 stop at
    // 100 and 0.
    const std::pair<double, int> cases[] = {{0.996, 100}, {0.0, 0},   {0.004, 0}, {0.005, 1},
                                            {0.5, 50},    {1.2, 100}, {-0.1, 0},  {0.333, 33}};
    for (const auto& [fraction, percent] : cases) {
        EXPECT_EQ(UpdateDialogController::percentOf(fraction), percent) << fraction;
    }
}

TEST_F(UpdateScreens, AVerifiedInstallerInTheCacheMakesTheDialogReady) {
    const AppUpdateInfo info = offer("2.4.0");
    // The installer is in the cache before the dialog opens. The number of requests is noted here
    // so that the install can later be shown to have used the cached file without another
    // download.
    const QString file = await(updates().downloadInstaller(info, nullptr, {}));
    const int gets = site.getCount();

    auto closing = open(info);
    ASSERT_TRUE(settle([this] { return state().ready(); }));
    EXPECT_EQ(button("updatePrimary")->text(), "Install now");
    EXPECT_EQ(shown("updateReadyHint"), "Installer is ready. You can install now.");
    EXPECT_EQ(shown("updateBody"), "Current 2.3.0 → Latest 2.4.0");
    EXPECT_EQ(shown("updateNotes"), "Faster labels");
    EXPECT_EQ(shown("updateForceHint"), "");
    EXPECT_TRUE(button("updateLater")->isVisible());

    button("updatePrimary")->click();
    // The click returns before the installer has been handed to the launcher, so the test waits
    // for the recorded step.
    ASSERT_TRUE(settle([this] { return !launcher->steps.empty(); }));
    EXPECT_EQ(launcher->steps[0], installerLaunchStep(file, "windows"));
    EXPECT_EQ(site.getCount(), gets);
    // From the decision on, the installer is never started again.
    EXPECT_FALSE(button("updatePrimary")->isEnabled());
    EXPECT_FALSE(button("updateLater")->isVisible());
    // Calls both ways of starting directly, past the disabled button; the controller itself must
    // refuse a second launch.
    await(state().start());
    await(state().installCached());
    EXPECT_EQ(launcher->steps.size(), 1u);
    // Leaving the application is scheduled, not immediate. Running the scheduler by hand brings
    // the exit, recorded here as code 0.
    ASSERT_TRUE(settle([this] { return !scheduler->pending.empty(); }));
    scheduler->runAll();
    EXPECT_EQ(exits, std::vector<int>{0});
    // In real use the process would have ended by now. The test goes on, so it closes the dialog
    // itself to let the task finish.
    dialog()->controller().later();
    await(std::move(closing));
}

TEST_F(UpdateScreens, ARunningPrefetchIsShownAndEndsInReady) {
    const AppUpdateInfo info = offer("2.4.0");
    auto closing = open(info);
    ASSERT_TRUE(settle([this] { return dialog()->isVisible(); }));
    QTest::qWait(0);
    // The prefetch reports half of the installer.
    emit updates().prefetchProgressStream(0.5);
    // Progress from the service alone puts the dialog into the downloading state; nobody has
    // clicked anything.
    EXPECT_TRUE(state().downloading());
    EXPECT_EQ(button("updatePrimary")->text(), "Downloading…");
    EXPECT_FALSE(button("updatePrimary")->isEnabled());
    EXPECT_FALSE(button("updateLater")->isVisible());
    EXPECT_EQ(shown("updateProgress"), "50% downloaded");
    // The bar counts in thousandths, so 0.5 is 500 while the label says 50%.
    EXPECT_EQ(dialog()->findChild<QProgressBar*>()->value(), 500);

    // Only now does a real download run. Its end, and not the progress value, is what makes the
    // dialog ready.
    auto prefetching = updates().prefetch(info);
    EXPECT_TRUE(await(std::move(prefetching)));
    ASSERT_TRUE(settle([this] { return state().ready(); }));
    EXPECT_FALSE(state().downloading());
    EXPECT_EQ(button("updatePrimary")->text(), "Install now");
    EXPECT_TRUE(button("updatePrimary")->isEnabled());
    button("updateLater")->click();
    await(std::move(closing));
}

TEST_F(UpdateScreens, AFailedPrefetchReturnsTheDialogToTheOffer) {
    AppUpdateInfo info = offer("2.4.0");
    auto closing = open(info);
    ASSERT_TRUE(settle([this] { return dialog()->isVisible(); }));
    QTest::qWait(0);
    // No served file has this hash, so the prefetch downloads the installer and then rejects it.
    info.sha256 = sha256Of("something else");
    // Puts the dialog into the downloading state first, so that the failure has a state to bring
    // it back from.
    emit updates().prefetchProgressStream(0.2);
    auto prefetching = updates().prefetch(info);
    // A failed prefetch answers with nothing instead of throwing, since it runs in the background.
    EXPECT_EQ(await(std::move(prefetching)), std::nullopt);
    ASSERT_TRUE(settle([this] { return !state().downloading(); }));
    // A prefetch that fails on its hash is reported as a plain download failure; the checksum
    // wording appears for a download the user started.
    EXPECT_EQ(shown("updateError"), "Download failed. Check your network and retry.");
    EXPECT_EQ(button("updatePrimary")->text(), "Update now");
    EXPECT_TRUE(button("updateLater")->isVisible());
    button("updateLater")->click();
    await(std::move(closing));
}

TEST_F(UpdateScreens, DownloadFailuresAreWordedAndCanBeRetried) {
    AppUpdateInfo info = offer("2.4.0");
    info.sha256 = sha256Of("not the installer");
    auto closing = open(info);
    ASSERT_TRUE(settle([this] { return dialog()->isVisible(); }));
    button("updatePrimary")->click();
    // Checked straight after the click, before any waiting: the button must be off at once, or a
    // second click could start another download.
    EXPECT_FALSE(button("updatePrimary")->isEnabled());
    ASSERT_TRUE(settle([this] { return state().error().has_value(); }));
    EXPECT_EQ(shown("updateError"),
              "Installer checksum failed. Retry or download from the website.");
    EXPECT_TRUE(button("updatePrimary")->isEnabled());
    // A file that fails its hash must never reach the launcher.
    EXPECT_TRUE(launcher->steps.empty());
    button("updateLater")->click();
    await(std::move(closing));

    // A fresh offer brings back the right hash, so this time the only thing wrong is the address.
    info = offer("2.4.0");
    info.url = site.http.baseUrl() + "/missing/setup.exe";
    auto again = open(info);
    button("updatePrimary")->click();
    ASSERT_TRUE(settle([this] { return state().error().has_value(); }));
    EXPECT_EQ(shown("updateError"), "Download failed. Check your network and retry.");
    button("updateLater")->click();
    await(std::move(again));
}

TEST_F(UpdateScreens, AForcedUpdateCannotBeLeft) {
    const AppUpdateInfo info = offer("2.4.0", true);
    auto closing = open(info);
    ASSERT_TRUE(settle([this] { return dialog()->isVisible(); }));
    EXPECT_EQ(shown("updateForceHint"), "This update is required. Please install to continue.");
    EXPECT_FALSE(button("updateLater")->isVisible());
    WsPopup* popup = window.findChild<WsPopup*>();
    // In a window of 1000 by 800 this point lies near the corner, on the popup but outside the
    // dialog in it. The same click closes an optional update below.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(button("updatePrimary"), Qt::Key_Escape);
    // Lets a close that was only queued take effect, so that the dialog would really be gone if
    // the click or the key had worked.
    QTest::qWait(0);
    EXPECT_NE(dialog(), nullptr);
    // The button is hidden, so the controller is asked directly. For a forced update it must
    // neither close the dialog nor record the version as skipped.
    state().later();
    EXPECT_NE(dialog(), nullptr);
    EXPECT_EQ(updates().getSkippedVersion(), std::nullopt);
    // Closing the popup from code still works and is the only way here to end the task.
    popup->closeWith(std::nullopt);
    await(std::move(closing));

    // An optional one closes on a click outside.
    auto optional = open(offer("2.4.0"));
    QTest::mouseClick(window.findChild<WsPopup*>(), Qt::LeftButton, {}, QPoint(5, 5));
    await(std::move(optional));
}

TEST_F(UpdateScreens, LaterSkipsThatVersionAtStartUpUntilAManualCheck) {
    // Without automatic downloads an optional offer starts no prefetch, so only the skipping is
    // under test.
    registry.overrideWith(settingsProvider, [](Ref&) -> QCoro::Task<AppSettings> {
        co_return AppSettings{}.copyWith({.autoDownloadUpdates = false});
    });
    announce("2.4.0");
    const auto first = await(UpdateDialogController::startupOffer(registry));
    ASSERT_TRUE(first);
    auto closing = open(*first);
    button("updateLater")->click();
    await(std::move(closing));
    EXPECT_EQ(updates().getSkippedVersion(), QString("2.4.0"));
    // The skip holds for exactly 2.4.0. The newer 2.4.1 is offered even though the skip is still
    // stored.
    EXPECT_EQ(await(UpdateDialogController::startupOffer(registry)), std::nullopt);
    announce("2.4.1");
    EXPECT_TRUE(await(UpdateDialogController::startupOffer(registry)));

    // The about panel's check offers 2.4.0 again.
    announce("2.4.0");
    AboutPanel about(registry);
    std::vector<QString> offered;
    // The callback stands in for opening the dialog and just notes the version it was offered.
    await(about.controller().checkUpdate([&](AppUpdateInfo info) -> QCoro::Task<> {
        offered.push_back(info.latest);
        co_return;
    }));
    EXPECT_EQ(offered, std::vector<QString>{"2.4.0"});
    // The manual check has also lifted the skip, so start-up offers 2.4.0 once more.
    EXPECT_EQ(await(UpdateDialogController::startupOffer(registry)).value().latest, "2.4.0");
}

TEST_F(UpdateScreens, AutoDownloadStartsThePrefetchAtStartUp) {
    registry.overrideWith(settingsProvider, [](Ref&) -> QCoro::Task<AppSettings> {
        co_return AppSettings{}.copyWith({.autoDownloadUpdates = false});
    });
    announce("2.4.0");
    ASSERT_TRUE(await(UpdateDialogController::startupOffer(registry)));
    // Leaves time for a prefetch that should not have started to reach the server; without the
    // wait, a count of 0 would prove little.
    QTest::qWait(50);
    EXPECT_EQ(site.getCount(), 0);

    // The setting is still off: a forced update is fetched in advance regardless of it.
    announce("2.4.0", true);
    const auto forced = await(UpdateDialogController::startupOffer(registry));
    ASSERT_TRUE(forced);
    // The prefetch runs on its own; asking for it again joins it.
    EXPECT_TRUE(await(updates().prefetch(*forced)));
    // One request for two prefetch calls shows that the second joined the first or used its
    // result.
    EXPECT_EQ(site.getCount(), 1);
    EXPECT_EQ(updates().lastPrefetchProgress(), 1.0);
}

TEST_F(UpdateScreens, TheAboutPanelChecksAndOpensTheWebSite) {
    AboutPanel about(registry);
    about.show();
    EXPECT_EQ(about.findChild<QLabel*>("aboutName")->text(), "Tessivane");
    EXPECT_EQ(about.findChild<QLabel*>("aboutVersion")->text(), "Version 2.3.0");
    // No shop has answered in this run: the version asked for.
    EXPECT_EQ(about.findChild<QLabel*>("aboutShopifyApi")->text(), "Shopify API version: 2026-10");
    std::vector<QString> notices;
    QObject::connect(&about.controller(), &AboutController::notice,
                     [&](const QString& text, bool) { notices.push_back(text); });

    announce("2.4.0");
    {
        std::lock_guard lock(mutex);
        manifest = R"({"ok": true, "update_available": false, "latest": "2.3.0"})";
    }
    // The task is kept and not awaited yet, so the disabled button and the spinner can be seen
    // while the check is under way.
    auto checking =
        about.controller().checkUpdate([](AppUpdateInfo) -> QCoro::Task<> { co_return; });
    EXPECT_FALSE(about.findChild<QPushButton*>("checkUpdate")->isEnabled());
    EXPECT_TRUE(about.findChild<Spinner*>("checkSpinner")->isVisible());
    await(std::move(checking));
    EXPECT_TRUE(about.findChild<QPushButton*>("checkUpdate")->isEnabled());
    EXPECT_FALSE(about.findChild<Spinner*>("checkSpinner")->isVisible());

    // Nothing is expected to listen on this port, so the connection fails. The service already
    // exists by now, so it must read the address anew for each check.
    AppConfig::cloudApiBaseUrl = "http://127.0.0.1:1";
    await(about.controller().checkUpdate([](AppUpdateInfo) -> QCoro::Task<> { co_return; }));
    EXPECT_EQ(notices, (std::vector<QString>{"You are up to date", "Could not check for updates"}));

    about.findChild<QPushButton*>("openWeb")->click();
    ASSERT_TRUE(settle([this] { return !launcher->steps.empty(); }));
    // The link is opened for the system the tests run on, unlike the installer step, which uses
    // the platform fixed in SetUp.
    EXPECT_EQ(launcher->steps[0], webOpenStep(AppConfig::vendorSiteUrl, platformName()));
    EXPECT_EQ(about.findChild<QPushButton*>("openWeb")->text(), AppConfig::vendorSiteUrl);
}
