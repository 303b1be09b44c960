/*
 * Drives the settings panel through its named widgets and checks what the user is told and what
 * ends up in the preference store. The fixture seeds the store, then open() builds the panel over
 * a registry whose scale service runs on a fake serial backend; save() clicks the button and
 * catches the notice, and stored() reads the result back. The widget helpers need a panel, so
 * open() comes first, or the test takes over the one inside a popup. Loading and load failures use
 * a separate registry with the settings provider replaced.
 */
#include "features/settings/SettingsPanel.h"

#include "core/AppError.h"
#include "core/PreferenceStore.h"
#include "core/SettledSignal.h"
#include "core/WeightUnit.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "providers/ScaleProviders.h"
#include "providers/SettingsProviders.h"
#include "support/Await.h"
#include "support/FakeSerialBackend.h"
#include "support/ManualScheduler.h"
#include "theme/Spinner.h"
#include "theme/ToggleSwitch.h"
#include "theme/WsPopup.h"

#include <QComboBox>
#include <QCoroSignal>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        auto store = openPreferenceStore();
        // The store outlives a single test, so values saved by an earlier one are dropped before
        // seeding.
        store->clear();
        // Device settings edited elsewhere, which the panel must pass through.
        store->setValue("tv_serial_port", "COM7");
        store->setValue("tv_camera_id", "cam-2");
        store->setValue("tv_photo_rotate_turns", 3);
        store->setValue("tv_language", "en");
        // Differs from 5, which an emptied field saves, so a field that shows 8 was filled from
        // the store.
        store->setValue("tv_change_threshold_g", 8);
        // Forces the values into the file now; the failed-save test removes that file and asserts
        // that it was there.
        store->sync();
        // The test and the panel share this one service, so a saved threshold can be checked on
        // the running scale.
        registry.overrideWith(scaleServiceProvider,
                              [this](Ref&) -> std::shared_ptr<ScaleService> { return scale; });
    }

    // Opens the panel and waits for the loaded settings to be copied into it.
    void open() {
        panel = std::make_unique<SettingsPanel>(registry);
        panel->resize(600, 700);
        panel->show();
        // The seeded threshold is never empty, so text in this field means that the load has
        // arrived. The function returns void because ASSERT_TRUE can't be used in one that returns
        // a value.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !field("threshold")->text().isEmpty(); }));
    }
    QLineEdit* field(const char* name) { return panel->findChild<QLineEdit*>(name); }
    QComboBox* box(const char* name) { return panel->findChild<QComboBox*>(name); }
    // Saves and answers the notice it gave (red or not).
    std::pair<bool, QString> save() {
        std::pair<bool, QString> notice;
        // Connected before the click, so a notice sent while the click is still being handled is
        // caught too.
        auto connection = QObject::connect(&panel->controller(), &SettingsController::notice,
                                           [&](const QString& text, bool isError) {
                                               notice = {isError, text};
                                           });
        panel->findChild<QPushButton*>("saveSettings")->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !notice.second.isEmpty(); }));
        // The slot writes to a local variable, so the connection must end before this function
        // returns.
        QObject::disconnect(connection);
        return notice;
    }
    // A new service reads the store each time, so the answer doesn't come from settings the
    // registry has cached.
    AppSettings stored() { return await(SettingsService().load()); }

    std::shared_ptr<FakeSerialBackend> backend = std::make_shared<FakeSerialBackend>();
    std::shared_ptr<ScaleService> scale =
        std::make_shared<ScaleService>(backend, std::make_shared<ManualScheduler>());
    Registry registry;
    // Declared after the registry, so it is destroyed first and the registry outlives the panel
    // built on it.
    std::unique_ptr<SettingsPanel> panel;
};

} // namespace

TEST_F(Settings, TheLoadedSettingsAreCopiedOnceAndEditsSurviveAReload) {
    open();
    EXPECT_EQ(field("threshold")->text(), "8");
    EXPECT_EQ(field("photoLimit")->text(), "1");
    EXPECT_EQ(field("recordingSeconds")->text(), "10");
    EXPECT_EQ(box("language")->currentData().toString(), "en");
    EXPECT_EQ(box("photoResolution")->currentText(), "640×480");
    EXPECT_EQ(box("photoResolution")->count(), 2);
    EXPECT_TRUE(panel->findChild<ToggleSwitch*>("autoDownloadUpdates")->isChecked());

    // The key lands behind the loaded 8 and makes 80. If the reload copied the settings in again,
    // the field would go back to 8.
    QTest::keyClicks(field("threshold"), "0");
    registry.invalidate(settingsProvider);
    // Gives the reload a turn of the event loop, so that it could overwrite the field before the
    // check.
    QTest::qWait(0);
    EXPECT_EQ(field("threshold")->text(), "80");
    EXPECT_EQ(panel->form().threshold, "80");
}

TEST_F(Settings, SavingParsesTheNumbersAndPassesDeviceSettingsThrough) {
    open();
    const AppSettings before = stored();
    EXPECT_EQ(save(), std::make_pair(false, QString("Settings saved")));
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(registry.read(appLogProvider)->entries().front().message, "Settings saved");

    // Text that is empty or no number falls back to the defaults: threshold 5, photo limit 1,
    // recording 10 seconds. Blanks around a number are ignored, so " 12 " saves 12. Numbers are
    // not limited to a range here: -3, 0 and 9999 are saved as typed.
    const struct {
        const char* threshold;
        const char* photoLimit;
        const char* recording;
        int savedThreshold;
        int savedPhotoLimit;
        int savedRecording;
    } cases[] = {
        {"", "-3", "abc", 5, -3, 10},
        {" 12 ", "", "0", 12, 1, 0},
        {"20", "4", "9999", 20, 4, 9999},
    };
    for (const auto& c : cases) {
        for (auto [name, typed] :
             {std::pair{"threshold", c.threshold}, std::pair{"photoLimit", c.photoLimit},
              std::pair{"recordingSeconds", c.recording}}) {
            // The field still holds the row before; without clearing it the new keys would be
            // added to that text.
            field(name)->clear();
            QTest::keyClicks(field(name), typed);
        }
        save();
        const AppSettings after = stored();
        EXPECT_EQ(after.changeThresholdG, c.savedThreshold) << c.threshold;
        EXPECT_EQ(after.photoLimit, c.savedPhotoLimit) << c.photoLimit;
        EXPECT_EQ(after.recordingDurationSec, c.savedRecording) << c.recording;
        EXPECT_EQ(after.serialPort, "COM7");
        EXPECT_EQ(after.cameraId, "cam-2");
        EXPECT_EQ(after.photoRotateTurns, 3);
    }
    // The running scale takes the last threshold without reconnecting.
    EXPECT_DOUBLE_EQ(scale->thresholdLb(), 20 / kGramsPerLb);
}

TEST_F(Settings, ChoosingSpanishRelabelsTheOpenPanel) {
    QWidget window;
    window.resize(1000, 800);
    window.show();
    auto showing = showSettingsPopup(&window, registry);
    // Borrows the popup's own panel so that the fixture's helpers work on it; the window still
    // owns it.
    panel.reset(window.findChild<SettingsPanel*>());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !field("threshold")->text().isEmpty(); }));
    box("language")->setCurrentIndex(box("language")->findData("es-MX"));
    box("weightUnit")->setCurrentIndex(box("weightUnit")->findData("kg"));
    panel->findChild<ToggleSwitch*>("recordAudio")->click();
    // Choosing in the form stores nothing until it is saved.
    EXPECT_EQ(stored().language, "en");

    // The notice is in Spanish already, so the new language applies before its text is looked up.
    EXPECT_EQ(save(), std::make_pair(false, QString("Ajustes guardados")));
    EXPECT_EQ(panel->findChild<QPushButton*>("saveSettings")->text(), "Guardar ajustes");
    EXPECT_EQ(window.findChild<QLabel*>("popupTitle")->text(), "Ajustes");
    QStringList texts;
    for (auto* label : panel->findChildren<QLabel*>()) {
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains("Captura y báscula"));
    EXPECT_EQ(stored().weightUnit, "kg");
    EXPECT_TRUE(stored().recordAudio);
    // The popup owns this panel, so the pointer lets go without deleting; otherwise it would be
    // deleted twice.
    panel.release();
    // The task from showSettingsPopup ends only when the popup closes, so this must come before
    // the await.
    WsPopup::of(window.findChild<SettingsPanel*>())->closeWith(std::nullopt);
    await(std::move(showing));
}

TEST_F(Settings, AFailedSaveIsShownInRed) {
    open();
    // The store's file turned into a folder: nothing can be written there.
    const QString file = openPreferenceStore()->fileName();
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    EXPECT_EQ(save(), std::make_pair(true, QString("The settings could not be read or written")));
    // The next SetUp opens the store at this same path and needs a file there, not a folder.
    ASSERT_TRUE(QDir(file).removeRecursively());
}

TEST_F(Settings, LoadingAndLoadFailuresFillThePanel) {
    const struct {
        bool fails;
        const char* shown;
    } cases[] = {{false, ""}, {true, "Could not load settings"}};
    for (const auto& c : cases) {
        // Holds the load back until the case is over.
        SettledSignal gate;
        // A registry for each case keeps the replaced provider away from the fixture and from the
        // other case.
        Registry own;
        own.overrideWith(settingsProvider,
                         [fails = c.fails, &gate](Ref&) -> QCoro::Task<AppSettings> {
                             if (fails) {
                                 throw AppError("settings_load_fail");
                             }
                             auto opening = qCoro(&gate, &SettledSignal::settled);
                             co_await opening;
                             co_return AppSettings{};
                         });
        {
            SettingsPanel loading(own);
            loading.show();
            QTest::qWait(0);
            // The spinner belongs to a load still under way; one that failed shows the error text
            // in its place. Saving is out of reach in both cases, as there are no loaded settings
            // to edit.
            EXPECT_EQ(loading.findChild<Spinner*>()->isVisible(), !c.fails);
            auto* error = loading.findChild<QLabel*>("settingsLoadError");
            EXPECT_EQ(error->isVisible() ? error->text() : QString(), c.shown);
            EXPECT_FALSE(loading.findChild<QPushButton*>("saveSettings")->isVisible());
        }
        // The panel is already destroyed here, so the released load finishes with no panel to
        // fill. The wait after it lets the coroutine end while the gate and the registry still
        // exist.
        emit gate.settled();
        QTest::qWait(0);
    }
}
