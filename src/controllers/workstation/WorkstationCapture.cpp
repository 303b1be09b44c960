#include "controllers/workstation/WorkstationCapture.h"

#include "core/MediaPreset.h"
#include "providers/CameraProviders.h"
#include "providers/Registry.h"
#include "providers/SettingsProviders.h"
#include "providers/StartTask.h"
#include "services/SettingsService.h"

#include <QPointer>

namespace tessivane {

WorkstationCapture::WorkstationCapture(Registry& registry, CurrentProduct& current)
    : WorkstationPart(registry, current) {
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == photoCameraEpochProvider.key || key == videoCameraEpochProvider.key) {
            emit propsChanged();
        } else if (key == settingsProvider.key) {
            startTask(this, _registry, loadSettings());
        }
    });
}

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

QCoro::Task<> WorkstationCapture::photoCameraChosen(QString name) {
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
    Registry& registry = _registry;
    auto loading = registry.future(settingsProvider);
    const AppSettings next = (co_await loading).copyWith(changes);
    if (self && keepAtOnce) {
        _settings = next;
        emit propsChanged();
        emit stateChanged();
    }
    const auto service = registry.read(settingsServiceProvider);
    auto saving = service->save(next);
    co_await saving;
    registry.invalidate(settingsProvider);
}

} // namespace tessivane
