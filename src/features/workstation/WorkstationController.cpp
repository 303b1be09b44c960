#include "features/workstation/WorkstationController.h"

#include "core/FormatApiError.h"
#include "core/MediaPreset.h"
#include "providers/CameraProviders.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "providers/SettingsProviders.h"
#include "services/AppLogService.h"
#include "services/SettingsService.h"

#include <QPointer>
#include <QUuid>

#include <algorithm>
#include <functional>

namespace tessivane {

namespace {

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

WorkstationController::WorkstationController(Registry& registry, QObject* parent)
    : QObject(parent)
    , _registry(registry)
    , _productId(newId()) {
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == photoCameraEpochProvider.key || key == videoCameraEpochProvider.key) {
            emit propsChanged();
        }
    });
}

QCoro::Task<> WorkstationController::loadSettings() {
    const QPointer<WorkstationController> self(this);
    Registry& registry = _registry;
    auto loading = registry.future(settingsProvider);
    const AppSettings settings = co_await loading;
    if (self) {
        _settings = settings;
        emit propsChanged();
    }
}

QList<LocalMedia> WorkstationController::images() const {
    QList<LocalMedia> list;
    std::copy_if(_media.begin(), _media.end(), std::back_inserter(list),
                 std::mem_fn(&LocalMedia::isImage));
    return list;
}

QList<LocalMedia> WorkstationController::videos() const {
    QList<LocalMedia> list;
    std::copy_if(_media.begin(), _media.end(), std::back_inserter(list),
                 std::mem_fn(&LocalMedia::isVideo));
    return list;
}

CaptureProps WorkstationController::photoProps() const {
    const AppSettings settings = _settings.value_or(AppSettings());
    return {.preferredCameraId = _settings ? settings.cameraId : QString(),
            .resolutionId = MediaPreset::byId(settings.photoResolution).id,
            .rotateTurns = _settings ? settings.photoRotateTurns : 0,
            .limit = _settings ? settings.photoLimit : 1,
            .count = int(images().size()),
            .cameraEpoch = _registry.read(photoCameraEpochProvider),
            .recordAudio = _settings && settings.recordAudio};
}

CaptureProps WorkstationController::videoProps() const {
    const AppSettings settings = _settings.value_or(AppSettings());
    return {.preferredCameraId = _settings ? settings.videoCameraId : QString(),
            .resolutionId = MediaPreset::byId(settings.videoResolution).id,
            .rotateTurns = _settings ? settings.videoRotateTurns : 0,
            .limit = 1,
            .count = int(videos().size()),
            .cameraEpoch = _registry.read(videoCameraEpochProvider),
            .recordAudio = _settings && settings.recordAudio,
            .recordingSeconds = _settings ? settings.recordingDurationSec : 10};
}

void WorkstationController::onPhoto(const QString& path) {
    _append(QStringLiteral("photo"), path);
}

void WorkstationController::onVideo(const QString& path) {
    _append(QStringLiteral("video"), path);
}

void WorkstationController::_append(const QString& type, const QString& path) {
    _media.push_back({.id = newId(),
                      .productId = _productId,
                      .type = type,
                      .localPath = path,
                      .remoteUrl = QString(),
                      .sortOrder = _media.size()});
    emit mediaChanged();
}

void WorkstationController::removeMedia(const QString& mediaId) {
    _media.removeIf([&](const LocalMedia& medium) { return medium.id == mediaId; });
    emit mediaChanged();
}

void WorkstationController::clearImages() {
    _media.clear();
    log(_registry.read(l10nProvider).t(QStringLiteral("log.images_cleared")), false);
    emit mediaChanged();
}

void WorkstationController::setRecording(bool recording) {
    if (recording != _recording) {
        _recording = recording;
        emit propsChanged();
    }
}

void WorkstationController::log(const QString& message, bool isError) {
    const auto logService = _registry.read(appLogProvider);
    if (isError) {
        logService->error(message);
    } else {
        logService->info(message);
    }
}

QCoro::Task<> WorkstationController::photoCameraChosen(QString name) {
    if (_settings && name != _settings->cameraId) {
        auto saving = _save({.cameraId = name}, false);
        co_await saving;
    }
}

QCoro::Task<> WorkstationController::videoCameraChosen(QString name) {
    if (_settings && name != _settings->videoCameraId) {
        auto saving = _save({.videoCameraId = name}, false);
        co_await saving;
    }
}

QCoro::Task<> WorkstationController::saveAtOnce(AppSettings::Changes changes) {
    auto saving = _save(std::move(changes), true);
    co_await saving;
}

QCoro::Task<> WorkstationController::_save(AppSettings::Changes changes, bool keepAtOnce) {
    const QPointer<WorkstationController> self(this);
    Registry& registry = _registry;
    auto loading = registry.future(settingsProvider);
    const AppSettings next = (co_await loading).copyWith(changes);
    if (self && keepAtOnce) {
        _settings = next;
        emit propsChanged();
    }
    const auto service = registry.read(settingsServiceProvider);
    auto saving = service->save(next);
    co_await saving;
    registry.invalidate(settingsProvider);
}

} // namespace tessivane
