#pragma once

#include "services/AppSettings.h"

#include <QCoroTask>
#include <QLocale>
#include <QString>

namespace tessivane {

// Reads and writes AppSettings in the preference store under the "tv_" keys. Keeps nothing
// itself: every load and save asks the store afresh.
class SettingsService {
public:
    QCoro::Task<AppSettings> load() const;
    QCoro::Task<void> save(AppSettings settings) const;

    // What an empty store loads: the built-in defaults, with the languages of the system.
    static AppSettings defaults();

    // "cn", "es-MX" or "en" from the language of the default locale (the system's).
    static QString defaultLanguageFromSystem();
    // "zh" when the system language is Chinese, else "en".
    static QString defaultAiLangFromSystem();
    // The same choice for a given locale.
    static QString languageForLocale(const QLocale& locale);
};

} // namespace tessivane
