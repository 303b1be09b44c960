/*
 * Lists the cameras, shows which one the photo and the video role use, and saves a new choice once
 * the operator stops changing it. refresh() fills the members from the camera hub and the
 * settings. A choice shows at once in _choose(), waits out its timer there, then goes to _save(),
 * which writes the settings and raises the role's epoch. The coroutines hold a QPointer to the
 * controller and a plain reference to the registry, because the controller may be deleted while
 * they wait. Each change of state is announced through changed().
 */
#include "controllers/devices/CameraSettingsController.h"

#include "core/CameraLabels.h"
#include "core/FormatApiError.h"
#include "core/SleepFor.h"
#include "providers/CameraProviders.h"
#include "providers/L10nProvider.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "providers/SchedulerProviders.h"
#include "providers/SettingsProviders.h"
#include "providers/StartTask.h"
#include "services/AppLogService.h"
#include "services/SettingsService.h"

#include <QPointer>

#include <algorithm>

namespace tessivane {

using namespace std::chrono_literals;

CameraSettingsController::CameraSettingsController(Registry& registry, QObject* parent)
    : QObject(parent)
    , _registry(registry) {}

// A saved name counts only while that camera is listed. Otherwise another camera is shown, and the
// settings keep the saved name until the operator makes a choice.
std::optional<QString> CameraSettingsController::pickId(const QList<CameraDescription>& cameras,
                                                        const QString& saved, bool forVideo) {
    if (cameras.isEmpty()) {
        return std::nullopt;
    }
    if (!saved.isEmpty() && std::any_of(cameras.begin(), cameras.end(),
                                        [&](const auto& camera) { return camera.name == saved; })) {
        return saved;
    }
    if (forVideo) {
        QList<CameraDescription> ranked = cameras;
        // The lowest preference value wins, and the stable sort keeps the listed order among
        // equals. With values 2, 0, 0 the second camera is picked, not the third.
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
            return cameraRecordingPreference(a.name) < cameraRecordingPreference(b.name);
        });
        return ranked.front().name;
    }
    return cameras.front().name;
}

QCoro::Task<> CameraSettingsController::refresh() {
    const QPointer<CameraSettingsController> self(this);
    // Taken before the first wait, so that later lines need no member of a controller that may be
    // gone.
    Registry& registry = _registry;
    _loading = true;
    _error.reset();
    emit changed();
    const std::shared_ptr<CameraHub> hub = registry.read(cameraHubProvider);
    const std::shared_ptr<Scheduler> scheduler = registry.read(schedulerProvider);
    try {
        auto listing = hub->listCameras();
        QList<CameraDescription> cameras = co_await listing;
        // An empty first list counts as fewer than four as well. The second list replaces the
        // first instead of being merged with it, so no camera appears twice.
        if (cameras.size() < 4) {
            // Some drivers announce their devices late: a second look finds them.
            auto pausing = sleepFor(*scheduler, 200ms);
            co_await pausing;
            auto again = hub->listCameras();
            cameras = co_await again;
        }
        auto loading = registry.future(settingsProvider);
        const AppSettings settings = co_await loading;
        // The waits above use only locals; from here on members are written, so the controller
        // must still exist.
        if (!self) {
            co_return;
        }
        const auto log = registry.read(appLogProvider);
        for (const CameraDescription& camera : cameras) {
            log->info(QStringLiteral("camera device: ") + camera.name);
        }
        log->info(QStringLiteral("cameras found: ") + QString::number(cameras.size()));
        // The members are filled only after the last wait, so a failed listing leaves the earlier
        // cameras and names in place next to the error.
        _cameras = cameras;
        _photoName = pickId(cameras, settings.cameraId);
        _videoName = pickId(cameras, settings.videoCameraId, true);
        _photoResolution = settings.photoResolution;
        _videoResolution = settings.videoResolution;
        _loading = false;
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        _error = formatApiError(error, registry.read(l10nProvider));
        _loading = false;
    }
    emit changed();
}

void CameraSettingsController::choosePhoto(const QString& name) {
    _choose(false, name);
}

void CameraSettingsController::chooseVideo(const QString& name) {
    _choose(true, name);
}

// Shows the choice at once and puts off the save. An empty name or the one already shown is
// ignored, so setting the drop-down to its current value saves nothing.
void CameraSettingsController::_choose(bool video, const QString& name) {
    std::optional<QString>& shown = video ? _videoName : _photoName;
    if (name.isEmpty() || name == shown) {
        return;
    }
    shown = name;
    quint64& pending = video ? _videoTimer : _photoTimer;
    // Choosing A and then B within 500 ms gives the timers numbers 1 and 2. When the first fires
    // it finds 2 and does nothing, so only B is saved. Each role has its own counter, so a photo
    // choice does not cancel a waiting video choice.
    const quint64 timer = ++pending;
    _registry.read(schedulerProvider)->after(500ms, this, [this, video, timer, name] {
        if (timer == (video ? _videoTimer : _photoTimer)) {
            startTask(this, _registry, _save(video, name));
        }
    });
    emit changed();
}

// The name comes by value because the coroutine still needs it after its waits, when the timer's
// callback has ended.
QCoro::Task<> CameraSettingsController::_save(bool video, QString name) {
    const QPointer<CameraSettingsController> self(this);
    Registry& registry = _registry;
    _applying = true;
    emit changed();
    try {
        auto loading = registry.future(settingsProvider);
        // The settings are read when the save runs, not when the choice was made, and only the
        // role's camera is replaced in them.
        const AppSettings settings = co_await loading;
        const AppSettings next = video ? settings.copyWith({.videoCameraId = name})
                                       : settings.copyWith({.cameraId = name});
        const auto service = registry.read(settingsServiceProvider);
        auto saving = service->save(next);
        co_await saving;
        // Invalidated before the epoch rises, so that whoever reopens a camera on the new epoch
        // reads the settings just saved. A failed save reaches neither step.
        registry.invalidate(settingsProvider);
        const auto& epoch = video ? videoCameraEpochProvider : photoCameraEpochProvider;
        registry.set(epoch, registry.read(epoch) + 1);
        registry.read(appLogProvider)
            ->info((video ? QStringLiteral("video camera: ") : QStringLiteral("photo camera: ")) +
                   cameraDisplayName(name));
        // The indicator stays while the workstation's panel switches.
        auto settling = sleepFor(*registry.read(schedulerProvider), 700ms);
        co_await settling;
    } catch (...) {
        // The indicator is cleared on failure too, and the error is then passed on to the task's
        // owner.
        if (self) {
            _applying = false;
            emit changed();
        }
        throw;
    }
    if (self) {
        _applying = false;
        emit changed();
    }
}

} // namespace tessivane
