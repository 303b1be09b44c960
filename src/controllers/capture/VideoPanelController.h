#pragma once

#include "controllers/capture/CapturePanelController.h"
#include "core/VideoCrop.h"

namespace tessivane {

// The video panel without its widgets: records one clip of the set length with a one-second
// clock, moves to the best other camera when one refuses to record, and turns the clip (or an
// imported video) into an MP4 of the preset in the "videos" folder; the finished path leaves
// through `videoReady`.
class VideoPanelController : public CapturePanelController {
    Q_OBJECT
public:
    VideoPanelController(CaptureEnvironment environment, L10n l10n, CaptureProps props,
                         QObject* parent = nullptr);
    ~VideoPanelController() override;

    void update(const CaptureProps& next) override;
    bool controlsEnabled() const override { return !_busy && !_recording && !_saving; }

    // Starts a recording, or stops the running one. Neither throws.
    QCoro::Task<> toggleRecord();
    QCoro::Task<> importVideo();

    bool recording() const { return _recording; }
    // From stopping a recording until its clip is ready.
    bool saving() const { return _saving; }
    int elapsed() const { return _elapsed; }
    int remaining() const { return _remaining; }

signals:
    void videoReady(const QString& path);
    void recordingChanged(bool recording);

private:
    bool _halted() const override { return _recording; }
    void _beforeStart() override;
    void _beforeRelease() override { ++_clock; }
    void _cameraFailed() override;

    // Logs and answers true when the product already has its video.
    bool _atLimit();
    // How starting a recording went: the failure, or none when it runs. (A task cannot yield
    // an exception_ptr itself: QCoro would take it for the task's own failure.)
    struct RecordingStart {
        std::exception_ptr failure;
    };
    // Starts the recording and its clock.
    QCoro::Task<RecordingStart> _beginRecording(std::shared_ptr<CameraController> camera);
    QCoro::Task<> _finishRecording();
    QCoro::Task<std::shared_ptr<CameraController>> _reopenExcludingForRecord(QString failedName);
    void _tick(quint64 clock);
    void _endRecordingState();
    MediaLog _mediaLog();

    bool _recording = false;
    // A recording is starting: Record and Stop wait for it.
    bool _starting = false;
    bool _saving = false;
    int _elapsed = 0;
    int _remaining = 0;
    // The recording clock's generation: a tick of an older clock does nothing.
    quint64 _clock = 0;
};

} // namespace tessivane
