#pragma once

#include "core/CameraSwitchGate.h"
#include "core/Scheduler.h"
#include "core/SleepFor.h"
#include "core/platform/Camera.h"

#include <QCoroTask>
#include <QSet>

#include <chrono>
#include <memory>
#include <vector>

namespace tessivane {

// How long a device is left to settle after it was closed or refused to open.
inline constexpr std::chrono::milliseconds kCameraSettleDelay{450};

// Opens one camera, stepping down through the resolution classes high, very high, medium,
// low when the driver refuses one, and waiting the settle delay after every failure.
QCoro::Task<std::shared_ptr<CameraController>> openCameraController(CameraBackend& backend,
                                                                    Scheduler& scheduler,
                                                                    CameraDescription camera,
                                                                    bool audio);

// What `CameraHub::acquireBest` may not open, and whether the camera is wanted for recording.
struct CameraAcquireOptions {
    QSet<QString> excludeNames{};
    bool forRecording = false;
};

// The open cameras of the process: one controller per device, handed out as counted leases
// so that the photo and video panels can share a device. Every enumeration, open and release
// passes one gate, so none of them overlaps another. Always held by a shared_ptr: work in
// flight keeps the hub alive until it ends.
class CameraHub : public std::enable_shared_from_this<CameraHub> {
public:
    struct Acquired {
        CameraDescription camera;
        std::shared_ptr<CameraController> controller;
    };

    CameraHub(std::shared_ptr<CameraBackend> backend, std::shared_ptr<Scheduler> scheduler);

    QCoro::Task<QList<CameraDescription>> listCameras();
    // Opens (or shares) the best camera of `cameras`: the preferred one first, then the rest
    // in their order, or in recording preference when `forRecording`. When none opens, a
    // device that is already open is shared.
    QCoro::Task<Acquired> acquireBest(QList<CameraDescription> cameras, bool audio,
                                      QString preferredName, CameraAcquireOptions options = {});
    // Gives a lease back; the last holder's release closes the device and waits the settle
    // delay before the gate lets the next action run. A missing controller completes at once.
    QCoro::Task<> release(std::shared_ptr<CameraController> controller);

    // The devices open now, in the order they were opened.

private:
    struct Lease {
        std::shared_ptr<CameraController> controller;
        CameraDescription camera;
        int refCount = 1;
    };

    QCoro::Task<Acquired> _acquire(QList<CameraDescription> cameras, bool audio,
                                   QString preferredName, CameraAcquireOptions options);
    QCoro::Task<> _release(std::shared_ptr<CameraController> controller);
    QCoro::Task<> _disposeOnce(std::shared_ptr<CameraController> controller);
    bool _disposed(const CameraController* controller) const;

    std::shared_ptr<CameraBackend> _backend;
    std::shared_ptr<Scheduler> _scheduler;
    CameraSwitchGate _gate;
    // In the order the devices were opened.
    std::vector<Lease> _leases;
    // Controllers already disposed (by identity), so that none is disposed twice; entries of
    // controllers nobody holds any more are dropped.
    std::vector<std::weak_ptr<CameraController>> _disposedControllers;
};

} // namespace tessivane
