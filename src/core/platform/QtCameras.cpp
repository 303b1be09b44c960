/*
 * Drives a webcam through Qt Multimedia and turns its signal-driven answers into coroutines that
 * finish or throw CameraError. The backend names the devices and builds a controller for the
 * chosen one; initialize() then wires camera, image capture, recorder and sink into one capture
 * session. Signals from these objects meet in _changed, and the error handlers also fill _failure.
 * An operation clears _failure, gives its order to the device and passes both to waitUntil, which
 * tests the wanted state again at each emission. initialize() has to succeed before a picture or a
 * recording, and dispose() takes the session apart.
 */
#include "core/platform/QtCameras.h"

#include "core/CameraError.h"
#include "core/LogCategories.h"
#include "core/SettledSignal.h"

#include <QAudioInput>
#include <QCamera>
#include <QCameraDevice>
#include <QCoroSignal>
#include <QDir>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVideoSink>

#include <cstdlib>
#include <optional>

namespace tessivane {

namespace {

// How long the device may take to answer an open, a capture or a recorder change.
constexpr std::chrono::seconds kDeviceAnswer{15};

// The offered format nearest to the class's height; among those the widest, then the fastest.
std::optional<QCameraFormat> formatFor(const QCameraDevice& device, ResolutionClass resolution) {
    const int wanted = resolutionClassHeight(resolution);
    std::optional<QCameraFormat> best;
    // Tuples compare from left to right, so width matters only at equal height distance and frame
    // rate only at equal width. With 720 wanted, 640x480 at 30 scores (-240, 640, 30), 1280x720 at
    // 30 scores (0, 1280, 30) and 1280x720 at 60 scores (0, 1280, 60), which wins.
    const auto score = [&](const QCameraFormat& format) {
        return std::make_tuple(-std::abs(format.resolution().height() - wanted),
                               format.resolution().width(), format.maxFrameRate());
    };
    for (const QCameraFormat& format : device.videoFormats()) {
        // The comparison is strict, so of two equal formats the one listed first stays. A device
        // that lists no formats yields an empty optional.
        if (!best || score(format) > score(*best)) {
            best = format;
        }
    }
    return best;
}

// Waits until `ready()` holds, a failure was reported into `failure`, or the device took too
// long; the checks run again whenever `changed` is emitted (as often as it likes).
QCoro::Task<> waitUntil(SettledSignal& changed, const std::function<bool()>& ready,
                        const std::optional<QString>& failure, const QString& what) {
    // Emitted once, so the wait below resumes exactly once.
    SettledSignal done;
    bool finished = false;
    bool late = false;
    // Runs from three places: the timer, the caller's signal and once directly. The finished flag
    // keeps later emissions from settling a second time.
    const auto check = [&] {
        if (!finished && (ready() || failure || late)) {
            finished = true;
            emit done.settled();
        }
    };
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &done, [&] {
        late = true;
        check();
    });
    QObject::connect(&changed, &SettledSignal::settled, &done, check);
    limit.start(kDeviceAnswer);
    // The wanted state may already hold, in which case no further signal need come; this first
    // test then skips the wait altogether.
    check();
    if (!finished) {
        auto waiting = qCoro(&done, &SettledSignal::settled);
        co_await waiting;
    }
    // A reported failure goes before the state test, so an operation that reached its state but
    // also reported an error still throws.
    if (failure) {
        throw CameraError(*failure);
    }
    if (!ready()) {
        throw CameraError(what + QStringLiteral(" timed out"));
    }
}

// A controller for one device. The coroutines share _failure and _changed, so an error is seen by
// whichever wait is running at that moment, and the next operation's reset discards it.
class QtCameraController : public CameraController {
public:
    QtCameraController(const QCameraDevice& device, ResolutionClass resolution, bool audio)
        : _device(device)
        , _resolution(resolution)
        , _audio(audio) {}

    QCoro::Task<> initialize() override {
        // createController passes a null device when the id is no longer present; the caller
        // learns of it here.
        if (_device.isNull()) {
            throw CameraError(QStringLiteral("camera not found"));
        }
        _camera = std::make_unique<QCamera>(_device);
        // Without an offered format the camera keeps the one it chooses itself.
        if (const auto format = formatFor(_device, _resolution)) {
            _camera->setCameraFormat(*format);
        }
        _capture = std::make_unique<QImageCapture>();
        _capture->setQuality(QImageCapture::VeryHighQuality);
        _recorder = std::make_unique<QMediaRecorder>();
        QMediaFormat mp4(QMediaFormat::MPEG4);
        mp4.setVideoCodec(QMediaFormat::VideoCodec::H264);
        // The audio codec and the input are set up together, and only on request; a silent
        // recording leaves the microphone unopened by this session.
        if (_audio) {
            mp4.setAudioCodec(QMediaFormat::AudioCodec::AAC);
            _audioInput = std::make_unique<QAudioInput>();
            _session.setAudioInput(_audioInput.get());
        }
        _recorder->setMediaFormat(mp4);
        _recorder->setQuality(QMediaRecorder::HighQuality);
        _session.setCamera(_camera.get());
        _session.setImageCapture(_capture.get());
        _session.setRecorder(_recorder.get());
        _session.setVideoSink(&_sink);

        connect(_camera.get(), &QCamera::errorOccurred, this,
                [this](QCamera::Error error, const QString& text) {
                    if (error == QCamera::NoError) {
                        return;
                    }
                    _failure = text.isEmpty() ? QStringLiteral("camera error") : text;
                    emit _changed.settled();
                    // While the camera is still opening, the error reaches the caller as the
                    // exception thrown from initialize(). Once it is open there may be no call to
                    // throw from, so the failed signal carries it.
                    if (_open) {
                        emit failed(*_failure);
                    }
                });
        connect(_camera.get(), &QCamera::activeChanged, &_changed, &SettledSignal::settled);
        connect(_capture.get(), &QImageCapture::readyForCaptureChanged, &_changed,
                &SettledSignal::settled);
        connect(_recorder.get(), &QMediaRecorder::recorderStateChanged, &_changed,
                &SettledSignal::settled);
        // Recorder errors go only into _failure and wake a running wait; unlike camera errors they
        // do not emit failed.
        connect(_recorder.get(), &QMediaRecorder::errorOccurred, this,
                [this](QMediaRecorder::Error, const QString& text) {
                    _failure = text.isEmpty() ? QStringLiteral("recorder error") : text;
                    emit _changed.settled();
                });
        connect(&_sink, &QVideoSink::videoFrameChanged, this,
                [this](const QVideoFrame& frame) { _frameSize = frame.size(); });

        // waitUntil treats a filled _failure as a fresh error, so one left from before would end
        // this wait at once.
        _failure.reset();
        _camera->start();
        QCamera* camera = _camera.get();
        auto starting = waitUntil(
            _changed, [camera] { return camera->isActive(); }, _failure, _device.description());
        co_await starting;
        // Set only after the wait has succeeded; when it throws, isInitialized() stays false and
        // pictures and recordings are refused.
        _open = true;
        qCDebug(lcCamera) << "open" << _device.description()
                          << _camera->cameraFormat().resolution();
    }

    QCoro::Task<> dispose() override {
        // Cleared first, so that an error raised while the devices are being stopped is not
        // announced through failed.
        _open = false;
        if (_recorder && _recorder->recorderState() != QMediaRecorder::StoppedState) {
            _recorder->stop();
        }
        if (_camera) {
            _camera->stop();
        }
        // The session works with plain pointers to objects the controller owns. They are detached
        // before the unique_ptrs below destroy them.
        _session.setCamera(nullptr);
        _session.setImageCapture(nullptr);
        _session.setRecorder(nullptr);
        _session.setAudioInput(nullptr);
        _recorder.reset();
        _capture.reset();
        _audioInput.reset();
        _camera.reset();
        co_return;
    }

    bool isInitialized() const override { return _open; }
    bool isRecordingVideo() const override {
        return _recorder && _recorder->recorderState() == QMediaRecorder::RecordingState;
    }
    QSize previewSize() const override {
        // The size of a delivered frame is preferred, since it is what the sink really shows; the
        // chosen camera format serves until the first frame arrives.
        if (_frameSize.isValid()) {
            return _frameSize;
        }
        return _camera ? _camera->cameraFormat().resolution() : QSize();
    }

    QCoro::Task<QString> takePicture() override {
        if (!_open) {
            throw CameraError(QStringLiteral("camera not open"));
        }
        // Drops an error left by an earlier operation, which would otherwise fail this picture
        // before it is tried.
        _failure.reset();
        QImageCapture* capture = _capture.get();
        auto readying = waitUntil(
            _changed, [capture] { return capture->isReadyForCapture(); }, _failure,
            QStringLiteral("capture"));
        co_await readying;
        // These locals belong to this one capture. The connections below use answered as their
        // context object, so they end with it and a later capture does not write into them.
        std::optional<QString> saved;
        std::optional<QString> failure;
        SettledSignal answered;
        connect(_capture.get(), &QImageCapture::imageSaved, &answered,
                [&](int, const QString& file) {
                    saved = file;
                    emit answered.settled();
                });
        connect(_capture.get(), &QImageCapture::errorOccurred, &answered,
                [&](int, QImageCapture::Error, const QString& text) {
                    // Assigning even an empty text fills the optional, so the wait still ends as a
                    // failure.
                    failure = text;
                    emit answered.settled();
                });
        _capture->captureToFile(cameraScratchFile(QStringLiteral(".jpg")));
        auto answering = waitUntil(
            answered, [&] { return saved.has_value(); }, failure, QStringLiteral("capture"));
        co_await answering;
        co_return *saved;
    }

    QCoro::Task<> startVideoRecording() override {
        if (!_open) {
            throw CameraError(QStringLiteral("camera not open"));
        }
        _failure.reset();
        _recorder->setOutputLocation(
            QUrl::fromLocalFile(cameraScratchFile(QStringLiteral(".mp4"))));
        // record() only asks for the start; the clip counts as running once the recorder reports
        // RecordingState, which the wait below tests.
        _recorder->record();
        QMediaRecorder* recorder = _recorder.get();
        auto starting = waitUntil(
            _changed,
            [recorder] { return recorder->recorderState() == QMediaRecorder::RecordingState; },
            _failure, QStringLiteral("recording"));
        co_await starting;
    }

    QCoro::Task<QString> stopVideoRecording() override {
        if (!isRecordingVideo()) {
            throw CameraError(QStringLiteral("not recording"));
        }
        _failure.reset();
        _recorder->stop();
        // The file is complete only when the recorder has reached StoppedState, so the path is
        // returned after that wait and not right after stop().
        QMediaRecorder* recorder = _recorder.get();
        auto stopping = waitUntil(
            _changed,
            [recorder] { return recorder->recorderState() == QMediaRecorder::StoppedState; },
            _failure, QStringLiteral("stopping the recording"));
        co_await stopping;
        // The recorder's own answer is used because the location it writes to can differ from the
        // one requested.
        co_return _recorder->actualLocation().toLocalFile();
    }

    QVideoSink* previewSink() override { return &_sink; }

private:
    QCameraDevice _device;
    ResolutionClass _resolution;
    bool _audio;
    bool _open = false;
    // Members are destroyed in reverse order, so the session and the sink outlive the camera,
    // capture, recorder and audio input declared below them.
    QMediaCaptureSession _session;
    QVideoSink _sink;
    std::unique_ptr<QCamera> _camera;
    std::unique_ptr<QImageCapture> _capture;
    std::unique_ptr<QMediaRecorder> _recorder;
    std::unique_ptr<QAudioInput> _audioInput;
    std::optional<QString> _failure;
    SettledSignal _changed;
    QSize _frameSize;
};

} // namespace

int resolutionClassHeight(ResolutionClass resolution) {
    switch (resolution) {
    case ResolutionClass::low:
        return 240;
    case ResolutionClass::medium:
        return 480;
    case ResolutionClass::high:
        return 720;
    case ResolutionClass::veryHigh:
        return 1080;
    }
    // Reached only by a value outside the enumeration, which is treated like high.
    return 720;
}

QCoro::Task<QList<CameraDescription>> QtCameraBackend::listCameras() {
    QList<CameraDescription> cameras;
    QStringList seen;
    for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
        // Names identify devices: two cameras of one model are told apart by a number.
        QString name = device.description().trimmed();
        // The loop also steps over a device whose real name already ends in such a number. Three
        // cameras called "Cam" become "Cam", "Cam (2)" and "Cam (3)", in the order Qt lists them.
        for (int n = 2; seen.contains(name); ++n) {
            name = device.description().trimmed() + QStringLiteral(" (%1)").arg(n);
        }
        seen << name;
        cameras << CameraDescription{name, device.id()};
    }
    co_return cameras;
}

std::shared_ptr<CameraController> QtCameraBackend::createController(const CameraDescription& camera,
                                                                    ResolutionClass resolution,
                                                                    bool audio) {
    // Looks the device up by id in the current list, since the numbered display name is not one Qt
    // knows. Without a match found stays null, and initialize() reports it.
    QCameraDevice found;
    for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
        if (device.id() == camera.deviceId) {
            found = device;
        }
    }
    return std::make_shared<QtCameraController>(found, resolution, audio);
}

} // namespace tessivane
