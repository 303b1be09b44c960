/*
 * Opens, shares and closes cameras through counted leases. The public methods pass their work
 * through `_gate`, and the private ones rely on being called inside it, so `_leases` and
 * `_disposedControllers` need no other protection across their suspensions. Acquiring reuses a
 * lease, opens a device or falls back to one already open; releasing counts down and closes at
 * zero. Closed controllers are remembered weakly, which makes a repeated release harmless.
 */
#include "core/CameraHub.h"

#include "core/CameraError.h"
#include "core/CameraLabels.h"
#include "core/LogCategories.h"

#include <QFile>

#include <algorithm>
#include <optional>

namespace tessivane {

namespace {

constexpr ResolutionClass kOpenOrder[] = {ResolutionClass::high, ResolutionClass::veryHigh,
                                          ResolutionClass::medium, ResolutionClass::low};

// Closes a controller that failed to open; its own failure does not matter any more.
QCoro::Task<> disposeQuietly(std::shared_ptr<CameraController> controller) {
    try {
        auto disposing = controller->dispose();
        co_await disposing;
    } catch (const std::exception& error) {
        qCDebug(lcCamera) << "dispose failed:" << error.what();
    }
}

} // namespace

// Makes a new controller for each resolution, since one that refused to open is disposed. Only a
// `CameraError` leads on to the next resolution; any other exception ends the attempt after the
// same cleanup. With four refusals the settle delays alone add up to 4 × 450 ms = 1.8 s.
QCoro::Task<std::shared_ptr<CameraController>> openCameraController(CameraBackend& backend,
                                                                    Scheduler& scheduler,
                                                                    CameraDescription camera,
                                                                    bool audio) {
    std::optional<CameraError> lastCameraError;
    for (const ResolutionClass resolution : kOpenOrder) {
        const auto controller = backend.createController(camera, resolution, audio);
        // Kept for later because a coroutine cannot `co_await` inside a catch block: the
        // controller is closed and the delay waited out first, then the failure is raised again.
        std::exception_ptr otherFailure;
        try {
            auto initializing = controller->initialize();
            co_await initializing;
            qCDebug(lcCamera) << "opened" << camera.name << int(resolution);
            co_return controller;
        } catch (const CameraError& error) {
            qCDebug(lcCamera) << "open refused" << camera.name << int(resolution) << error.what();
            lastCameraError = error;
        } catch (...) {
            otherFailure = std::current_exception();
        }
        auto disposing = disposeQuietly(controller);
        co_await disposing;
        auto settling = sleepFor(scheduler, kCameraSettleDelay);
        co_await settling;
        if (otherFailure) {
            std::rethrow_exception(otherFailure);
        }
    }
    if (lastCameraError) {
        throw *lastCameraError;
    }
    throw CameraError(QStringLiteral("failed to open ") + camera.name);
}

CameraHub::CameraHub(std::shared_ptr<CameraBackend> backend, std::shared_ptr<Scheduler> scheduler)
    : _backend(std::move(backend))
    , _scheduler(std::move(scheduler)) {}

QCoro::Task<QList<CameraDescription>> CameraHub::listCameras() {
    // Keeps the hub alive in the coroutine frame while the call waits for the gate;
    // `shared_from_this` needs a hub that is already owned by a `shared_ptr`.
    const std::shared_ptr<CameraHub> keep = shared_from_this();
    const std::shared_ptr<CameraBackend> backend = _backend;
    auto listing =
        _gate.run<QList<CameraDescription>>([backend] { return backend->listCameras(); });
    co_return co_await listing;
}

QCoro::Task<CameraHub::Acquired> CameraHub::acquireBest(QList<CameraDescription> cameras,
                                                        bool audio, QString preferredName,
                                                        CameraAcquireOptions options) {
    const std::shared_ptr<CameraHub> keep = shared_from_this();
    // The lambda copies the arguments because the work may start only after earlier actions have
    // left the gate. `_acquire` must not call a gated method itself, or it would wait for its own
    // end.
    auto acquiring =
        _gate.run<Acquired>([=, this] { return _acquire(cameras, audio, preferredName, options); });
    co_return co_await acquiring;
}

QCoro::Task<> CameraHub::release(std::shared_ptr<CameraController> controller) {
    if (!controller) {
        co_return;
    }
    const std::shared_ptr<CameraHub> keep = shared_from_this();
    auto releasing = _gate.run<void>([controller, this] { return _release(controller); });
    co_await releasing;
}

// Builds an order of candidates, then takes the first that is already leased or that opens. A
// lease is recorded only after a successful open, so a failed attempt leaves nothing to release.
QCoro::Task<CameraHub::Acquired> CameraHub::_acquire(QList<CameraDescription> cameras, bool audio,
                                                     QString preferredName,
                                                     CameraAcquireOptions options) {
    if (cameras.isEmpty()) {
        throw CameraError(QStringLiteral("no cameras"));
    }
    QList<CameraDescription> candidates;
    for (const CameraDescription& camera : cameras) {
        if (!options.excludeNames.contains(camera.name)) {
            candidates << camera;
        }
    }
    if (candidates.isEmpty()) {
        throw CameraError(QStringLiteral("no cameras left"));
    }
    const auto byPreference = [](const QString& a, const QString& b) {
        return cameraRecordingPreference(a) < cameraRecordingPreference(b);
    };
    QList<CameraDescription> order;
    // The preferred camera goes first whatever its recording score; if it is excluded or not in
    // the list, `order` stays empty.
    if (!preferredName.isEmpty() && !options.excludeNames.contains(preferredName)) {
        for (const CameraDescription& camera : candidates) {
            if (camera.name == preferredName) {
                order << camera;
            }
        }
    }
    QList<CameraDescription> rest;
    for (const CameraDescription& camera : candidates) {
        // With no preferred camera found, every candidate lands here; otherwise only those with
        // another name, so none is tried twice.
        if (camera.name != preferredName || order.isEmpty()) {
            rest << camera;
        }
    }
    if (options.forRecording) {
        // The stable sort keeps the given order among equal scores. For example "USB Camera",
        // "Webcam", "Snap" score 100, 10, 1 and are tried as "Snap", "Webcam", "USB Camera".
        std::stable_sort(rest.begin(), rest.end(),
                         [&](const CameraDescription& a, const CameraDescription& b) {
                             return byPreference(a.name, b.name);
                         });
    }
    order << rest;

    std::optional<CameraError> lastCameraError;
    for (const CameraDescription& camera : order) {
        const auto open = std::find_if(_leases.begin(), _leases.end(), [&](const Lease& lease) {
            return lease.camera.name == camera.name;
        });
        // Devices are matched by name. An open one gets another holder instead of a second
        // controller, so `audio` has no effect on this path.
        if (open != _leases.end()) {
            ++open->refCount;
            co_return Acquired{open->camera, open->controller};
        }
        std::shared_ptr<CameraController> controller;
        try {
            auto opening = openCameraController(*_backend, *_scheduler, camera, audio);
            controller = co_await opening;
        } catch (const CameraError& error) {
            // A refused camera only moves the search on; its error is kept in case no device can
            // be handed out at all. Other exceptions leave the loop at once.
            lastCameraError = error;
            continue;
        }
        // A controller now in use must not count as disposed, or its later release would return
        // early and leave the device open.
        std::erase_if(_disposedControllers, [&](const std::weak_ptr<CameraController>& gone) {
            return gone.expired() || gone.lock() == controller;
        });
        _leases.push_back({controller, camera, 1});
        co_return Acquired{camera, controller};
    }
    // No candidate opened. With no lease to share either, the last camera's own error tells more
    // than the general text.
    if (_leases.empty()) {
        if (lastCameraError) {
            throw *lastCameraError;
        }
        throw CameraError(QStringLiteral("no camera could be opened"));
    }
    // The pointers into `_leases` stay valid because nothing is awaited or added before `chosen`
    // is used. Without `forRecording` the device opened first is shared.
    std::vector<Lease*> shared;
    for (Lease& lease : _leases) {
        shared.push_back(&lease);
    }
    if (options.forRecording) {
        std::stable_sort(shared.begin(), shared.end(), [&](const Lease* a, const Lease* b) {
            return byPreference(a->camera.name, b->camera.name);
        });
    }
    Lease& chosen = *shared.front();
    ++chosen.refCount;
    qCDebug(lcCamera) << "sharing" << chosen.camera.name << "with" << chosen.refCount << "holders";
    co_return Acquired{chosen.camera, chosen.controller};
}

QCoro::Task<> CameraHub::_release(std::shared_ptr<CameraController> controller) {
    // A late or repeated release of a closed controller ends here, before any count is touched.
    if (_disposed(controller.get())) {
        co_return;
    }
    const auto held = std::find_if(_leases.begin(), _leases.end(), [&](const Lease& lease) {
        return lease.controller == controller;
    });
    // A controller without a lease is still closed, but with no settle delay.
    if (held == _leases.end()) {
        auto disposing = _disposeOnce(controller);
        co_await disposing;
        co_return;
    }
    // With two holders the first release takes the count from 2 to 1 and stops here; the second
    // reaches 0 and closes the device.
    if (--held->refCount > 0) {
        co_return;
    }
    // Erased before the first suspension, so the iterator is not used after a wait and the closing
    // device can no longer be found as a lease.
    _leases.erase(held);
    if (controller->isRecordingVideo()) {
        // Nobody holds the device any more: the recording is given up and its file dropped.
        try {
            // Stopping comes before disposal because it yields the path of the file to delete. If
            // it fails, the failure is logged and the device is closed all the same.
            auto stopping = controller->stopVideoRecording();
            const QString file = co_await stopping;
            QFile::remove(file);
        } catch (const std::exception& error) {
            qCDebug(lcCamera) << "stopping the recording failed:" << error.what();
        }
    }
    auto disposing = _disposeOnce(controller);
    co_await disposing;
    // Awaited inside the gate, so the next open or listing also waits until the device has
    // settled.
    auto settling = sleepFor(*_scheduler, kCameraSettleDelay);
    co_await settling;
}

QCoro::Task<> CameraHub::_disposeOnce(std::shared_ptr<CameraController> controller) {
    if (_disposed(controller.get())) {
        co_return;
    }
    // Entries whose controller is gone are dropped at each disposal, which keeps the list from
    // growing with every camera switch.
    std::erase_if(_disposedControllers,
                  [](const std::weak_ptr<CameraController>& gone) { return gone.expired(); });
    // Marked before the wait, so the controller already counts as disposed while its disposal
    // runs, and also if that fails.
    _disposedControllers.push_back(controller);
    auto disposing = disposeQuietly(controller);
    co_await disposing;
}

bool CameraHub::_disposed(const CameraController* controller) const {
    return std::any_of(_disposedControllers.begin(), _disposedControllers.end(),
                       [&](const std::weak_ptr<CameraController>& gone) {
                           // Compares through `lock` because an address can be reused: an entry
                           // whose controller is gone yields null and cannot match a new
                           // controller at the same place.
                           return gone.lock().get() == controller;
                       });
}

} // namespace tessivane
