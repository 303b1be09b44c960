/*
 * Keeps the current product's weight in step with the shared scale and turns the stored settings
 * into the properties of the photo and video panels. loadSettings fills _settings, which
 * photoProps, videoProps and attachScale read with fallbacks for the time before it is loaded.
 * Both scale signals end in _setWeight, which converts pounds to the draft's unit, unless the
 * weight of a loaded product is held. Changed settings go through _save, which stores them and
 * then invalidates settingsProvider.
 */
#include "controllers/workstation/WorkstationCapture.h"

#include "core/MediaPreset.h"
#include "core/WeightUnit.h"
#include "providers/CameraProviders.h"
#include "providers/L10nProvider.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "providers/ScaleProviders.h"
#include "providers/SettingsProviders.h"
#include "providers/StartTask.h"
#include "services/AppLogService.h"
#include "services/ScaleService.h"
#include "services/SettingsService.h"

#include <QPointer>

#include <cmath>

namespace tessivane {

namespace {

// Weights closer than this are the same weight.
constexpr double kWeightEpsilon = 0.000000001;

} // namespace

WorkstationCapture::WorkstationCapture(Registry& registry, CurrentProduct& current)
    : WorkstationPart(registry, current) {
    // A camera epoch only affects the panels' properties, while a settings change needs a new load
    // first. The language is passed on only once attachScale has set _scale; attachScale hands
    // over the current language itself.
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == photoCameraEpochProvider.key || key == videoCameraEpochProvider.key) {
            emit propsChanged();
        } else if (key == settingsProvider.key) {
            startTask(this, _registry, loadSettings());
        } else if (key == l10nProvider.key && _scale) {
            _scale->setL10n(_registry.read(l10nProvider));
        }
    });
}

// The part can be destroyed while the load is pending, so members are touched only after the
// QPointer check.
QCoro::Task<> WorkstationCapture::loadSettings() {
    const QPointer<WorkstationCapture> self(this);
    auto loading = _registry.future(settingsProvider);
    const AppSettings settings = co_await loading;
    if (self) {
        _settings = settings;
        _current.draft.weightUnit = settings.weightUnit;
        emit propsChanged();
        emit stateChanged();
    }
}

void WorkstationCapture::setRecording(bool recording) {
    if (recording != _recording) {
        _recording = recording;
        emit propsChanged();
        emit stateChanged();
    }
}

// Until the settings are loaded the panel gets no preferred camera, no rotation, a limit of one
// photo and no sound; only the resolution comes from a default AppSettings.
CaptureProps WorkstationCapture::photoProps() const {
    const AppSettings settings = _settings.value_or(AppSettings());
    return {.preferredCameraId = _settings ? settings.cameraId : QString(),
            .resolutionId = MediaPreset::byId(settings.photoResolution).id,
            .rotateTurns = _settings ? settings.photoRotateTurns : 0,
            .limit = _settings ? settings.photoLimit : 1,
            .count = int(_current.draft.images().size()),
            .cameraEpoch = _registry.read(photoCameraEpochProvider),
            .recordAudio = _settings && settings.recordAudio};
}

// The limit is fixed at 1 and does not come from the settings. Before they are loaded a recording
// lasts 10 seconds.
CaptureProps WorkstationCapture::videoProps() const {
    const AppSettings settings = _settings.value_or(AppSettings());
    return {.preferredCameraId = _settings ? settings.videoCameraId : QString(),
            .resolutionId = MediaPreset::byId(settings.videoResolution).id,
            .rotateTurns = _settings ? settings.videoRotateTurns : 0,
            .limit = 1,
            .count = int(_current.draft.videos().size()),
            .cameraEpoch = _registry.read(videoCameraEpochProvider),
            .recordAudio = _settings && settings.recordAudio,
            .recordingSeconds = _settings ? settings.recordingDurationSec : 10};
}

// Call this once per object and after loadSettings: the two lambda connections below would be
// doubled by a second call, and without loaded settings the threshold and port come from a default
// AppSettings.
void WorkstationCapture::attachScale() {
    const AppSettings settings = _settings.value_or(AppSettings());
    _scale = _registry.read(scaleServiceProvider);
    const auto logService = _registry.read(appLogProvider);
    // Scale and log service are both shared, so another workstation may already have joined this
    // pair; the unique connection keeps each message from being logged twice.
    connect(_scale.get(), &ScaleService::logMessage, logService.get(), &AppLogService::write,
            Qt::UniqueConnection);
    _scale->setL10n(_registry.read(l10nProvider));
    _scale->setThresholdGrams(settings.changeThresholdG);
    // Every notification carries the latest reading; the form redraws only when the weight
    // moved (the header follows the scale by itself).
    connect(_scale.get(), &ScaleService::changed, this, [this] {
        // There may be no reading yet. This path goes straight to _followScale, so it cannot
        // release a held weight; only a reading signal or applyLastScaleReading does that.
        if (const auto& latest = _scale->latest()) {
            _followScale(latest->net);
        }
    });
    connect(_scale.get(), &ScaleService::reading, this,
            [this](const WeightReading& reading) { applyScaleWeight(reading.net); });
    if (!settings.serialPort.isEmpty()) {
        // The task's context is the registry and not this part, because the connection belongs to
        // the shared scale.
        startTask(&_registry, _registry, _scale->tryAutoConnect(settings.serialPort));
    }
}

void WorkstationCapture::_followScale(double pounds) {
    if (!_current.weightHeld) {
        _setWeight(pounds);
    }
}

// With a loaded weight of 2.5 held, a reading of 0 changes nothing. A reading of 3.1 releases the
// hold and is then written by _followScale, so the release has to come first. From then on a
// reading of 0 is followed too, until another product is loaded.
void WorkstationCapture::applyScaleWeight(double pounds) {
    // Something placed on the scale after the load weighs the product; an empty scale does not.
    if (_current.weightHeld && std::abs(pounds) >= kWeightEpsilon) {
        _current.weightHeld = false;
    }
    _followScale(pounds);
}

void WorkstationCapture::_setWeight(double pounds) {
    ProductDraft& draft = _current.draft;
    const double value = convertWeight(pounds, draft.weightUnit);
    // Compared after the conversion, in the draft's own unit, so rounding noise below the epsilon
    // neither changes the weight nor triggers a redraw.
    if (std::abs(value - draft.weight) >= kWeightEpsilon) {
        draft.weight = value;
        emit stateChanged();
    }
}

void WorkstationCapture::applyLastScaleReading() {
    // Read from the registry instead of _scale, so this works even before attachScale has run.
    const auto scale = _registry.read(scaleServiceProvider);
    const auto& latest = scale->latest();
    if (!latest) {
        _log(_t(QStringLiteral("log.no_scale_reading")), true);
        return;
    }
    // Released whatever the reading is, zero included, so the product follows the scale again
    // after this.
    _current.weightHeld = false;
    _setWeight(latest->net);
    _log(_t(QStringLiteral("log.weight_applied"),
            {{QStringLiteral("weight"), QString::number(_current.draft.weight, 'f', 2)},
             {QStringLiteral("unit"), _current.draft.weightUnit}}),
         false);
}

QCoro::Task<> WorkstationCapture::photoCameraChosen(QString name) {
    // Ignored until the settings are loaded, since there is no stored camera to compare with.
    // Choosing the stored camera again saves nothing.
    if (_settings && name != _settings->cameraId) {
        auto saving = _save({.cameraId = name}, false);
        co_await saving;
    }
}

QCoro::Task<> WorkstationCapture::videoCameraChosen(QString name) {
    if (_settings && name != _settings->videoCameraId) {
        auto saving = _save({.videoCameraId = name}, false);
        co_await saving;
    }
}

QCoro::Task<> WorkstationCapture::saveAtOnce(AppSettings::Changes changes) {
    auto saving = _save(std::move(changes), true);
    co_await saving;
}

QCoro::Task<> WorkstationCapture::_save(AppSettings::Changes changes, bool keepAtOnce) {
    const QPointer<WorkstationCapture> self(this);
    // Taken before the first wait because the part may be gone afterwards; the save still
    // finishes, since what follows needs only the registry and locals.
    Registry& registry = _registry;
    auto loading = registry.future(settingsProvider);
    // The changes are laid over what the provider holds, not over _settings, which can lag behind
    // after a camera choice saved without being kept at once.
    const AppSettings next = (co_await loading).copyWith(changes);
    if (self && keepAtOnce) {
        _settings = next;
        emit propsChanged();
        emit stateChanged();
    }
    const auto service = registry.read(settingsServiceProvider);
    auto saving = service->save(next);
    co_await saving;
    // Only after the save has finished, or a reload could still read the former values.
    registry.invalidate(settingsProvider);
}

} // namespace tessivane
