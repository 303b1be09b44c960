/*
 * Checks how settings travel between the preference store and AppSettings: defaults, clean-up of
 * stored values, a save followed by a load, and the language taken from the system locale. The
 * fixture shares the preference store and the process-wide default QLocale, so SetUp() empties the
 * first and fixes the second. Tests either write raw keys and load them through the service, or
 * save through the service and look at the raw keys.
 */
#include "services/SettingsService.h"

#include "core/PreferenceStore.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/SettingsProviders.h"
#include "support/Await.h"

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        openPreferenceStore()->clear();
        // With nothing stored, the language follows the system's. German maps to "en", so the
        // expected defaults hold whatever machine runs the tests.
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    static void store(const QString& key, const QVariant& value) {
        openPreferenceStore()->setValue(key, value);
    }
    static QVariant stored(const QString& key) { return openPreferenceStore()->value(key); }

    SettingsService service;
};

} // namespace

TEST_F(Settings, AnEmptyStoreLoadsTheDefaults) {
    const AppSettings s = await(service.load());
    EXPECT_EQ(s, AppSettings{});
    EXPECT_EQ(s.changeThresholdG, 5);
    EXPECT_EQ(s.language, "en");
    EXPECT_EQ(s.aiRecognizeLang, "en");
    EXPECT_EQ(s.photoResolution, "640x480");
    EXPECT_TRUE(s.autoDownloadUpdates);
    EXPECT_FALSE(s.recordAudio);
    EXPECT_EQ(s.salesSyncMinutes, 10);
}

TEST_F(Settings, TurnsAreMaskedAndUnknownPresetsCleaned) {
    // Two low bits survive the mask: 5 is binary 101 and gives 1, -1 has all bits set and gives 3.
    // A plain % 4 would leave -1.
    store("tv_photo_rotate_turns", 5);
    store("tv_video_rotate_turns", -1);
    store("tv_photo_resolution", "1920x1080");
    store("tv_video_resolution", "768x1024");
    store("tv_language", "fr");
    const AppSettings s = await(service.load());
    EXPECT_EQ(s.photoRotateTurns, 1);
    EXPECT_EQ(s.videoRotateTurns, 3);
    EXPECT_EQ(s.photoResolution, "640x480");
    EXPECT_EQ(s.videoResolution, "768x1024");
    EXPECT_EQ(s.language, "fr"); // stored values are not checked against the offered ones
}

TEST_F(Settings, SaveWritesEveryKeyAndLoadReadsItBack) {
    const AppSettings saved = AppSettings{}.copyWith({.changeThresholdG = 12,
                                                      .weightUnit = "kg",
                                                      .language = "es-MX",
                                                      .serialPort = "/dev/ttyUSB0",
                                                      .videoResolution = "768x1024",
                                                      .photoRotateTurns = 4,
                                                      .videoRotateTurns = 3,
                                                      .recordAudio = true,
                                                      .autoDownloadUpdates = false,
                                                      .salesSyncMinutes = 0});
    await(service.save(saved));
    // SetUp() emptied the store, so save() alone wrote these keys, including those of members left
    // at their defaults.
    EXPECT_EQ(openPreferenceStore()->allKeys().size(), 17);
    EXPECT_EQ(stored("tv_photo_rotate_turns").toInt(), 0);

    const AppSettings loaded = await(service.load());
    // The 4 turns were saved as 0, so this one member differs from what was passed in.
    EXPECT_EQ(loaded, saved.copyWith({.photoRotateTurns = 0}));
}

// Runs without the fixture, so it has to put the system locale back itself.
TEST(SystemLanguage, ChosenFromTheLocale) {
    const std::vector<std::tuple<const char*, const char*, const char*>> cases{
        {"zh_TW", "cn", "zh"},    {"zh_CN", "cn", "zh"}, {"es_AR", "es-MX", "en"},
        {"es_MX", "es-MX", "en"}, {"de_DE", "en", "en"}, {"ja_JP", "en", "en"},
        {"iw_IL", "en", "en"},    {"en_US", "en", "en"},
    };
    for (const auto& [locale, language, ai] : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        EXPECT_EQ(SettingsService::defaultLanguageFromSystem(), language) << locale;
        EXPECT_EQ(SettingsService::defaultAiLangFromSystem(), ai) << locale;
    }
    // QLocale turns the older Hebrew code "iw" into "he", so code comparing language codes meets
    // the newer one.
    EXPECT_EQ(QLocale::languageToCode(QLocale(QStringLiteral("iw_IL")).language()), "he");
    QLocale::setDefault(QLocale::system());
}

TEST_F(Settings, TheMessageLanguageFollowsTheSettings) {
    QLocale::setDefault(QLocale(QStringLiteral("es_MX")));
    Registry registry;
    EXPECT_EQ(registry.read(l10nProvider).lang(), "es-MX"); // while loading: the system's
    EXPECT_EQ(await(registry.future(settingsProvider)).language, "es-MX");

    store("tv_language", "cn");
    // The provider holds its loaded settings; the key written above shows up after this and the
    // awaited reload.
    registry.invalidate(settingsProvider);
    await(registry.future(settingsProvider));
    EXPECT_EQ(registry.read(l10nProvider).lang(), "cn");
}
