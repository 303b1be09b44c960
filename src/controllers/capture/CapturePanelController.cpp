/*
 * Finds the cameras, leases one from the hub and keeps that lease in step with the panel's
 * properties. Booting discovers and then starts; a change of resolution, camera, epoch or audio
 * goes through a queued restart that releases, pauses, discovers and starts again. The generation
 * counter ties this together: starts and restarts carry a number, and after a wait they compare it
 * with the current one to learn whether newer work has overtaken them. Results reach the outside
 * as signals, and failures end as log lines, some of them also as the placeholder's status.
 * Coroutines hold the panel by QPointer and the hub by shared pointer, so a camera acquired too
 * late can still be given back.
 */
#include "controllers/capture/CapturePanelController.h"

#include "core/CameraLabels.h"

#include <algorithm>

namespace tessivane {

using namespace std::chrono_literals;

// The resolution is passed through the preset lookup, so the stored id is the one the lookup
// answers with. The mask keeps quarter turns within 0 to 3: 5 becomes 1 and -1 becomes 3.
CapturePanelController::CapturePanelController(Role role, CaptureEnvironment environment, L10n l10n,
                                               CaptureProps props, QObject* parent)
    : QObject(parent)
    , _role(role)
    , _env(std::move(environment))
    , _l10n(std::move(l10n))
    , _props(std::move(props))
    , _resolutionId(MediaPreset::byId(_props.resolutionId).id)
    , _rotateTurns(_props.rotateTurns & 3) {}

CapturePanelController::~CapturePanelController() {
    // Pending work finds the generation moved on; the camera goes back without waiting.
    ++_gen;
    // Dropping a QCoro task does not cancel it, so the release runs on after the destructor has
    // returned.
    if (auto controller = std::exchange(_controller, nullptr)) {
        auto releasing = _env.hub->release(std::move(controller));
    }
}

void CapturePanelController::boot() {
    const QPointer<CapturePanelController> self(this);
    // The panel pointer is a parameter and not a capture: parameters are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    auto booting = [](QPointer<CapturePanelController> self) -> QCoro::Task<> {
        auto discovering = self->_discover();
        co_await discovering;
        if (!self || self->_cameras.isEmpty()) {
            co_return;
        }
        if (self->_role == Role::video) {
            auto settling = sleepFor(*self->_env.scheduler, 300ms);
            co_await settling;
            if (!self) {
                co_return;
            }
        }
        auto starting = self->_start();
        co_await starting;
    }(self);
}

// A property counts as changed only when it differs from the previous properties and also from
// what the panel already uses. A resolution chosen here and then handed back by the owner
// therefore causes no second restart, nor does a saved camera name that matches the selected one.
void CapturePanelController::update(const CaptureProps& next) {
    bool restart = false;
    if (next.resolutionId != _props.resolutionId &&
        MediaPreset::byId(next.resolutionId).id != _resolutionId) {
        _resolutionId = MediaPreset::byId(next.resolutionId).id;
        restart = true;
    }
    // Rotation needs no restart, since it is applied when a picture or clip is stored.
    if (next.rotateTurns != _props.rotateTurns && (next.rotateTurns & 3) != _rotateTurns) {
        _rotateTurns = next.rotateTurns & 3;
    }
    if (next.preferredCameraId != _props.preferredCameraId && !next.preferredCameraId.isEmpty() &&
        next.preferredCameraId != _selectedName) {
        restart = true;
    }
    if (next.cameraEpoch != _props.cameraEpoch) {
        restart = true;
    }
    const bool audioChanged = next.recordAudio != _props.recordAudio;
    // Replaced only after the comparisons above and before the restart, because discovery and
    // start read the preferred camera and the audio setting from here.
    _props = next;
    if (restart || audioChanged) {
        auto restarting = _restart();
    }
    emit changed();
}

void CapturePanelController::chooseResolution(const QString& presetId) {
    if (!controlsEnabled()) {
        return;
    }
    _resolutionId = MediaPreset::byId(presetId).id;
    emit resolutionChanged(_resolutionId);
    emit changed();
    // The resolution is set before this, so the restart logs and uses the new preset. The task is
    // not awaited; _restart reports its own failures.
    auto restarting = _restart();
}

void CapturePanelController::rotateClockwise() {
    if (!controlsEnabled()) {
        return;
    }
    // Wraps after a full circle: 3 turns (270 degrees) plus one gives 4, masked to 0.
    _rotateTurns = (_rotateTurns + 1) & 3;
    emit rotationChanged(_rotateTurns);
    _info(_l10n.t(QStringLiteral("log.rotate"),
                  {{QStringLiteral("deg"), QString::number(_rotateTurns * 90)}}));
    emit changed();
}

QString CapturePanelController::statusText() const {
    if (_status) {
        return *_status;
    }
    return _l10n.t(_role == Role::photo ? QStringLiteral("ws.cam_off")
                                        : QStringLiteral("ws.cam_video_off"));
}

QString CapturePanelController::_prefix() const {
    return _role == Role::photo ? QStringLiteral("photo") : QStringLiteral("video");
}

QString CapturePanelController::_cameraLine(const QString& name) const {
    return _l10n.t(_role == Role::photo ? QStringLiteral("log.photo_cam")
                                        : QStringLiteral("log.video_cam"),
                   {{QStringLiteral("name"), cameraDisplayName(name)},
                    {QStringLiteral("res"), preset().label()}});
}

// Standard exceptions end here as status and log line, so callers judge the outcome by the camera
// list. After a failed listing the list and selection from before stay in place.
QCoro::Task<> CapturePanelController::_discover() {
    const QPointer<CapturePanelController> self(this);
    const std::shared_ptr<CameraHub> hub = _env.hub;
    try {
        auto listing = hub->listCameras();
        const QList<CameraDescription> cameras = co_await listing;
        if (!self) {
            co_return;
        }
        _cameras = cameras;
        if (cameras.isEmpty()) {
            // The placeholder then reads the role's "not started" text, in the current language.
            _status.reset();
        } else {
            // Without a saved camera the video panel takes the one that records best.
            _selectedName =
                _role == Role::video
                    ? std::min_element(cameras.begin(), cameras.end(),
                                       [](const CameraDescription& a, const CameraDescription& b) {
                                           // The lowest preference value wins; on a tie the camera
                                           // listed first is taken.
                                           return cameraRecordingPreference(a.name) <
                                                  cameraRecordingPreference(b.name);
                                       })
                          ->name
                    : cameras.front().name;
            // A preferred camera overrides the default only if it is in the list; otherwise the
            // default chosen above stands.
            for (const CameraDescription& camera : cameras) {
                if (!_props.preferredCameraId.isEmpty() &&
                    camera.name == _props.preferredCameraId) {
                    _selectedName = camera.name;
                    break;
                }
            }
        }
        // The remembered count starts out empty, which differs from every number, so the first
        // discovery is logged even with 0 cameras; later ones only when the count changes.
        if (_role == Role::photo && _lastCameraCount != cameras.size()) {
            _lastCameraCount = cameras.size();
            _info(_l10n.t(QStringLiteral("log.cameras_count"),
                          {{QStringLiteral("n"), QString::number(cameras.size())}}));
        }
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        _status = QString::fromUtf8(error.what());
        _error(_prefix() + QStringLiteral(" cam enum failed: ") + QString::fromUtf8(error.what()));
    }
    emit changed();
}

// Without a given number the start claims a new generation and so overtakes whatever is pending; a
// restart passes its own. Example: a start numbered 5 is waiting for the hub when a restart makes
// the counter 6. On waking, 5 no longer matches, and the start hands its camera back instead of
// installing it.
QCoro::Task<> CapturePanelController::_start(std::optional<quint64> gen) {
    if (!_selectedName || _halted()) {
        co_return;
    }
    const QPointer<CapturePanelController> self(this);
    const quint64 mine = gen ? *gen : ++_gen;
    _busy = true;
    _status.reset();
    _beforeStart();
    emit changed();
    const std::shared_ptr<CameraHub> hub = _env.hub;
    // Copied because the selection is overwritten with the camera actually opened, and the
    // fallback message needs both names.
    const QString requested = *_selectedName;
    try {
        if (_controller) {
            auto releasing = _release();
            co_await releasing;
            if (!self || _gen != mine || _halted()) {
                co_return;
            }
        }
        auto acquiring = hub->acquireBest(_cameras, _props.recordAudio, requested,
                                          {.forRecording = _role == Role::video});
        const CameraHub::Acquired acquired = co_await acquiring;
        // The camera was leased for this call alone, so it must be returned here or the lease
        // would be lost. The local hub pointer makes that possible even when the panel is gone.
        if (!self || _gen != mine) {
            auto giving = hub->release(acquired.controller);
            co_await giving;
            co_return;
        }
        _controller = acquired.controller;
        _selectedName = acquired.camera.name;
        _watch(acquired.controller);
        emit cameraChosen(acquired.camera.name);
        if (!requested.isEmpty() && requested != acquired.camera.name) {
            _info(_prefix() + QStringLiteral(" cam fallback: ") + cameraDisplayName(requested) +
                  QStringLiteral(" → ") + cameraDisplayName(acquired.camera.name) +
                  QStringLiteral(" (device busy/unsupported)"));
        }
        _info(_cameraLine(acquired.camera.name));
    } catch (const std::exception& error) {
        if (self && _gen == mine) {
            _status = QString::fromUtf8(error.what());
            _error(_prefix() + QStringLiteral(" cam start failed: ") +
                   QString::fromUtf8(error.what()));
        }
    }
    // An overtaken start leaves the busy flag alone, as it now belongs to the newer work.
    if (self && _gen == mine) {
        _busy = false;
        emit changed();
    }
}

void CapturePanelController::_watch(const std::shared_ptr<CameraController>& controller) {
    // A device that stops while open (unplugged, taken by another program) is let go and
    // reported; the operator's next action or a restart opens a camera again.
    connect(controller.get(), &CameraController::failed, this,
            [this, held = std::weak_ptr<CameraController>(controller)](const QString& text) {
                // Reports only count for the camera the panel still holds. The capture is weak
                // because the connection belongs to the camera, and a shared pointer in it would
                // keep the camera alive through itself.
                if (held.lock() != _controller) {
                    return;
                }
                _error(_prefix() + QStringLiteral(" cam failed: ") + text);
                // Runs before the release so that the subclass can end its recording state first.
                _cameraFailed();
                auto releasing = _release();
                _status = text;
                emit changed();
            });
}

QCoro::Task<> CapturePanelController::_release() {
    _beforeRelease();
    // The member is emptied before the wait, so nothing else uses a camera that is on its way back
    // to the hub. Disconnecting then keeps late failure reports of that camera away from the
    // panel.
    std::shared_ptr<CameraController> controller = std::exchange(_controller, nullptr);
    if (controller) {
        disconnect(controller.get(), nullptr, this, nullptr);
    }
    emit changed();
    const std::shared_ptr<CameraHub> hub = _env.hub;
    auto releasing = hub->release(std::move(controller));
    co_await releasing;
}

// The generation moves on at the call and not when the queue reaches the restart. After three
// quick changes numbered 4, 5 and 6, the first two stop at their next check and only 6 goes on to
// open a camera.
QCoro::Task<> CapturePanelController::_restart() {
    const quint64 mine = ++_gen;
    const std::shared_ptr<CameraSwitchGate> queue = _switchQueue;
    const QPointer<CapturePanelController> self(this);
    const std::shared_ptr<Scheduler> scheduler = _env.scheduler;
    try {
        auto queued = queue->run<void>(
            [self, mine, scheduler] { return _restartSteps(self, mine, scheduler); });
        co_await queued;
    } catch (const std::exception& error) {
        if (self) {
            _error(_prefix() + QStringLiteral(" cam restart failed: ") +
                   QString::fromUtf8(error.what()));
        }
    }
}

// Static because it may resume after the panel is destroyed; the panel is reached only through the
// QPointer, tested again after each wait.
QCoro::Task<> CapturePanelController::_restartSteps(QPointer<CapturePanelController> self,
                                                    quint64 gen,
                                                    std::shared_ptr<Scheduler> scheduler) {
    const auto current = [&] { return self && self->_gen == gen && !self->_halted(); };
    if (!current()) {
        co_return;
    }
    auto releasing = self->_release();
    co_await releasing;
    if (!current()) {
        co_return;
    }
    auto pausing = sleepFor(*scheduler, 400ms);
    co_await pausing;
    if (!current()) {
        co_return;
    }
    auto discovering = self->_discover();
    co_await discovering;
    if (!current() || self->_cameras.isEmpty()) {
        co_return;
    }
    // Passing the number keeps the start part of this restart instead of claiming a new
    // generation.
    auto starting = self->_start(gen);
    co_await starting;
}

} // namespace tessivane
