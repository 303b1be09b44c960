/*
 * Turns loaded settings into the panel's editable form and saves an edited form back. Saving lays
 * the form over freshly loaded settings, writes the result, and only then passes the threshold to
 * the scale service and invalidates the settings provider. The steps after the load use a local
 * registry reference, so a save already under way finishes even if the controller goes; only the
 * notice needs it alive.
 */
#include "controllers/settings/SettingsController.h"

#include "core/FormatApiError.h"
#include "providers/L10nProvider.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "providers/ScaleProviders.h"
#include "providers/SettingsProviders.h"

#include <QPointer>

namespace tessivane {

namespace {

// Surrounding spaces are ignored, so " 12 " gives 12. Empty text, "2.5" or a number too large for
// an int gives the fallback. Zero and negative numbers read as whole numbers and pass through
// unchanged.
int wholeNumberOr(const QString& text, int fallback) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

// Numbers become text because the operator edits them as typed; save reads them back with
// wholeNumberOr.
SettingsForm SettingsForm::from(const AppSettings& settings) {
    return {.threshold = QString::number(settings.changeThresholdG),
            .photoLimit = QString::number(settings.photoLimit),
            .recordingSeconds = QString::number(settings.recordingDurationSec),
            .salesSyncMinutes = QString::number(settings.salesSyncMinutes),
            .weightUnit = settings.weightUnit,
            .currency = settings.currency,
            .language = settings.language,
            .aiLanguage = settings.aiRecognizeLang,
            .photoPreset = settings.photoResolution,
            .videoPreset = settings.videoResolution,
            .recordAudio = settings.recordAudio,
            .autoDownloadUpdates = settings.autoDownloadUpdates};
}

SettingsController::SettingsController(Registry& registry, QObject* parent)
    : QObject(parent)
    , _registry(registry) {}

QCoro::Task<bool> SettingsController::save(SettingsForm form) {
    const QPointer<SettingsController> self(this);
    // Taken before the first co_await, since reading the member later would need the controller to
    // be alive.
    Registry& registry = _registry;
    try {
        auto loading = registry.future(settingsProvider);
        const AppSettings loaded = co_await loading;
        // Settings the form does not carry keep their loaded values. A number that cannot be read
        // becomes the fixed fallback, not the loaded value: a blank threshold saves 5 even if 8
        // was loaded.
        const AppSettings next =
            loaded.copyWith({.changeThresholdG = wholeNumberOr(form.threshold, 5),
                             .photoLimit = wholeNumberOr(form.photoLimit, 1),
                             .recordingDurationSec = wholeNumberOr(form.recordingSeconds, 10),
                             .weightUnit = form.weightUnit,
                             .currency = form.currency,
                             .language = form.language,
                             .aiRecognizeLang = form.aiLanguage,
                             .photoResolution = form.photoPreset,
                             .videoResolution = form.videoPreset,
                             .recordAudio = form.recordAudio,
                             .autoDownloadUpdates = form.autoDownloadUpdates,
                             .salesSyncMinutes = wholeNumberOr(form.salesSyncMinutes, 10)});
        const auto service = registry.read(settingsServiceProvider);
        auto saving = service->save(next);
        co_await saving;
        // Comes after the write, so a failed save leaves the running scale on its old threshold.
        registry.read(scaleServiceProvider)->setThresholdGrams(next.changeThresholdG);
        // Makes the next read load the saved settings instead of the cached ones.
        registry.invalidate(settingsProvider);
        // Said in the language just chosen.
        const QString saved = L10n(next.language).t(QStringLiteral("settings.saved"));
        registry.read(appLogProvider)->info(saved);
        if (self) {
            emit notice(saved, false);
        }
        co_return true;
    } catch (const std::exception& error) {
        if (self) {
            emit notice(formatApiError(error, registry.read(l10nProvider)), true);
        }
    }
    co_return false;
}

} // namespace tessivane
