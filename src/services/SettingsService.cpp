/*
 * Loads and saves the application's settings as flat key and value pairs, with one macro list,
 * expanded once per direction, tying each field to its key. Loading starts from the defaults and
 * lets each readable stored value replace its field, so a missing or damaged entry costs only
 * itself. Both directions mask the rotation turns, while preset ids are resolved on loading alone.
 * Each call opens its own store and checks it: before the reads in a load, after the sync in a
 * save.
 */
#include "services/SettingsService.h"

#include "core/MediaPreset.h"
#include "core/PreferenceStore.h"

namespace tessivane {

namespace {

// The store keeps text; a value that does not read as the key's type counts as absent.
int readValue(const QSettings& store, const QString& key, int fallback) {
    bool ok = false;
    // An absent key yields an invalid QVariant, for which toInt also leaves ok false, so absence
    // and bad text share one path.
    const int value = store.value(key).toInt(&ok);
    return ok ? value : fallback;
}

QString readValue(const QSettings& store, const QString& key, const QString& fallback) {
    const QVariant value = store.value(key);
    return value.isValid() ? value.toString() : fallback;
}

bool readValue(const QSettings& store, const QString& key, bool fallback) {
    // Only these two lower-case words count: "TRUE" or "1" keeps the fallback.
    const QString value = store.value(key).toString();
    if (value == QLatin1String("true")) {
        return true;
    }
    if (value == QLatin1String("false")) {
        return false;
    }
    return fallback;
}

// Turns count modulo 4.
AppSettings withTurnsMasked(AppSettings s) {
    // The mask keeps the low two bits: 5 becomes 1, and -1 becomes 3, where % 4 would leave -1.
    s.photoRotateTurns &= 3;
    s.videoRotateTurns &= 3;
    return s;
}

} // namespace

AppSettings SettingsService::defaults() {
    return AppSettings{}.copyWith(
        {.language = defaultLanguageFromSystem(), .aiRecognizeLang = defaultAiLangFromSystem()});
}

QCoro::Task<AppSettings> SettingsService::load() const {
    auto store = openPreferenceStore();
    checkPreferenceStore(*store);
    AppSettings s = defaults();
// The value already in s serves as the fallback, so the system's languages survive where nothing
// is stored.
#define TESSIVANE_SETTING_LOAD(type, name, key, fallback)                                          \
    s.name = readValue(*store, QStringLiteral(key), s.name);
    TESSIVANE_APP_SETTINGS(TESSIVANE_SETTING_LOAD)
#undef TESSIVANE_SETTING_LOAD
    // A preset the program does not offer reads as the first one.
    s.photoResolution = MediaPreset::byId(s.photoResolution).id;
    s.videoResolution = MediaPreset::byId(s.videoResolution).id;
    co_return withTurnsMasked(s);
}

QCoro::Task<void> SettingsService::save(AppSettings settings) const {
    auto store = openPreferenceStore();
    const AppSettings s = withTurnsMasked(settings);
#define TESSIVANE_SETTING_SAVE(type, name, key, fallback)                                          \
    store->setValue(QStringLiteral(key), s.name);
    TESSIVANE_APP_SETTINGS(TESSIVANE_SETTING_SAVE)
#undef TESSIVANE_SETTING_SAVE
    store->sync();
    // QSettings records a failed write in its status instead of throwing, so the check has to
    // follow the sync.
    checkPreferenceStore(*store);
    co_return;
}

QString SettingsService::languageForLocale(const QLocale& locale) {
    // Qt names languages by their current subtags ("iw" reads as Hebrew, "he").
    const QString language = QLocale::languageToCode(locale.language()).toLower();
    // The region plays no part: zh-TW gives "cn" just as zh-CN does, and es-ES gives "es-MX".
    if (language == QLatin1String("zh")) {
        return QStringLiteral("cn");
    }
    if (language == QLatin1String("es")) {
        return QStringLiteral("es-MX");
    }
    return QStringLiteral("en");
}

QString SettingsService::defaultLanguageFromSystem() {
    return languageForLocale(QLocale());
}

QString SettingsService::defaultAiLangFromSystem() {
    return defaultLanguageFromSystem() == QLatin1String("cn") ? QStringLiteral("zh")
                                                              : QStringLiteral("en");
}

} // namespace tessivane
