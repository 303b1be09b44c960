#pragma once

#include "services/AppSettings.h"
#include "services/SettingsService.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace tessivane {

class Registry;

// What the settings panel holds while the operator edits: the three numbers as typed, the
// selections and the switches. Before the loaded settings are copied in it shows these
// defaults.
struct SettingsForm {
    QString threshold = {};
    QString photoLimit = {};
    QString recordingSeconds = {};
    QString salesSyncMinutes = {};
    QString weightUnit = QStringLiteral("lb");
    QString currency = QStringLiteral("USD");
    QString language = SettingsService::defaultLanguageFromSystem();
    QString aiLanguage = QStringLiteral("zh");
    QString photoPreset = QStringLiteral("640x480");
    QString videoPreset = QStringLiteral("640x480");
    bool recordAudio = false;
    bool autoDownloadUpdates = true;

    // The loaded settings as the panel shows them.
    static SettingsForm from(const AppSettings& settings);
};

// What the settings panel does on "Save settings": the numbers as typed (5, 1 and 10 where
// they do not read as whole numbers), every selection, saved over the loaded settings; the
// new threshold goes to the running scale at once and every reader reloads, so a new
// language shows immediately.
class SettingsController : public QObject {
    Q_OBJECT
public:
    explicit SettingsController(Registry& registry, QObject* parent = nullptr);

    // True when saved; a failure is a red notice.
    QCoro::Task<bool> save(SettingsForm form);

signals:
    void notice(const QString& text, bool isError);

private:
    Registry& _registry;
};

} // namespace tessivane
