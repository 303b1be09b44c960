#pragma once

#include "core/CameraHub.h"
#include "core/CameraSwitchGate.h"
#include "core/L10n.h"
#include "core/MediaPreset.h"
#include "core/Scheduler.h"
#include "core/SleepFor.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace tessivane {

// What the workstation hands a capture panel at every rebuild.
struct CaptureProps {
    // The saved camera of the panel's role; empty for none.
    QString preferredCameraId{};
    QString resolutionId{};
    int rotateTurns = 0;
    // The most photos (videos) a product may have, and how many it has.
    int limit = 1;
    int count = 0;
    int cameraEpoch = 0;
    bool recordAudio = false;
    // Video only: the length of one recording.
    int recordingSeconds = 10;
};

// What a capture panel works with besides its properties.
struct CaptureEnvironment {
    std::shared_ptr<CameraHub> hub{};
    std::shared_ptr<Scheduler> scheduler{};
    // The application-support folder, holding "photos" and "videos".
    QString mediaRoot{};
    // Lets the operator pick one image (false) or video (true) file without blocking; an
    // empty path when nothing was picked.
    std::function<QCoro::Task<QString>(bool video)> pickFile{};
};

// What the photo and the video panel share, without their widgets: finding the cameras,
// opening the configured one through the camera hub, restarting on changes one after another
// (a generation counter makes an overtaken start give its camera back), the rotation and the
// resolution of the panel's header.
class CapturePanelController : public QObject {
    Q_OBJECT
public:
    ~CapturePanelController() override;

    // Finds the cameras and opens the configured one; the work runs on by itself.
    void boot();
    // The workstation rebuilt the panel with new properties.
    virtual void update(const CaptureProps& next);
    void setL10n(const L10n& l10n) { _l10n = l10n; }

    // The header's resolution choice and rotate button.
    void chooseResolution(const QString& presetId);
    void rotateClockwise();

    const CaptureProps& props() const { return _props; }
    const MediaPreset& preset() const { return MediaPreset::byId(_resolutionId); }
    const QString& resolutionId() const { return _resolutionId; }
    int rotateTurns() const { return _rotateTurns; }
    bool busy() const { return _busy; }
    // The message of the placeholder: an error text, or the role's "not started" text.
    QString statusText() const;
    const QList<CameraDescription>& cameras() const { return _cameras; }
    const std::optional<QString>& selectedName() const { return _selectedName; }
    // The open camera (a lease of the hub), or none.
    const std::shared_ptr<CameraController>& camera() const { return _controller; }
    bool hasLiveCamera() const { return _controller && _controller->isInitialized(); }
    // Whether the header's controls take input now.
    virtual bool controlsEnabled() const { return !_busy; }

signals:
    // Anything the panel shows changed.
    void changed();
    void log(const QString& message, bool isError);
    // The camera actually opened; the workstation saves it when it differs.
    void cameraChosen(const QString& name);
    void resolutionChanged(const QString& presetId);
    void rotationChanged(int quarterTurns);

protected:
    enum class Role { photo, video };

    CapturePanelController(Role role, CaptureEnvironment environment, L10n l10n, CaptureProps props,
                           QObject* parent);

    // The video panel holds still while it records.
    virtual bool _halted() const { return false; }
    // The video panel resets its recording state when a start begins.
    virtual void _beforeStart() {}
    // The video panel stops its recording clock when the camera is let go.
    virtual void _beforeRelease() {}
    // The open camera stopped working; the video panel ends a recording it was making.
    virtual void _cameraFailed() {}

    QCoro::Task<> _discover();
    QCoro::Task<> _start(std::optional<quint64> gen = std::nullopt);
    QCoro::Task<> _release();
    QCoro::Task<> _restart();
    // Reports a failure of the open camera in the log and the placeholder's status.
    void _watch(const std::shared_ptr<CameraController>& controller);
    void _info(const QString& message) { emit log(message, false); }
    void _error(const QString& message) { emit log(message, true); }
    QString _prefix() const;
    QString _cameraLine(const QString& name) const;

    Role _role;
    CaptureEnvironment _env;
    L10n _l10n;
    CaptureProps _props;
    QString _resolutionId;
    int _rotateTurns = 0;
    QList<CameraDescription> _cameras;
    std::optional<QString> _selectedName;
    std::shared_ptr<CameraController> _controller;
    bool _busy = false;
    quint64 _gen = 0;
    // The panel's own queue of restarts; shared with the restarts waiting in it, so they end
    // quietly when the panel is gone.
    std::shared_ptr<CameraSwitchGate> _switchQueue = std::make_shared<CameraSwitchGate>();
    std::optional<QString> _status;
    std::optional<qsizetype> _lastCameraCount;

private:
    static QCoro::Task<> _restartSteps(QPointer<CapturePanelController> self, quint64 gen,
                                       std::shared_ptr<Scheduler> scheduler);
};

} // namespace tessivane
