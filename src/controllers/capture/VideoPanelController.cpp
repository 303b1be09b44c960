/*
 * Records one timed clip with the open camera, or imports a video file, and announces the stored
 * path. A button press starts a recording or ends the running one; a one-second tick counts up and
 * ends it when the time is over. A camera that cannot record in its media type is swapped once for
 * another before the attempt is given up. The starting and saving flags block further presses,
 * while the clock number makes ticks left over from an earlier recording harmless. It is separate
 * from the base class's generation number, which guards the opening of cameras.
 */
#include "controllers/capture/VideoPanelController.h"

#include "core/CameraLabels.h"
#include "core/MediaImport.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace tessivane {

using namespace std::chrono_literals;

namespace {

// An exception_ptr can only be read by throwing it again. The pointer must not be null, so callers
// test for a failure first.
QString textOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

VideoPanelController::VideoPanelController(CaptureEnvironment environment, L10n l10n,
                                           CaptureProps props, QObject* parent)
    : CapturePanelController(Role::video, std::move(environment), std::move(l10n), std::move(props),
                             parent) {}

VideoPanelController::~VideoPanelController() {
    ++_clock;
}

// During a recording the other properties keep their old values, so the change is not lost: if the
// camera epoch goes from 3 to 4 meanwhile, the first update after the recording still compares 4
// with 3 and restarts.
void VideoPanelController::update(const CaptureProps& next) {
    if (_recording) {
        // Camera changes wait until the recording ends; what the product holds does not.
        _props.count = next.count;
        _props.limit = next.limit;
        emit changed();
        return;
    }
    CapturePanelController::update(next);
}

bool VideoPanelController::_atLimit() {
    // One video per product, whatever the limit says.
    if (_props.count < 1) {
        return false;
    }
    _error(QStringLiteral("video limit ") + QString::number(_props.limit));
    return true;
}

// Does not emit changed itself, because _start does so right after this call.
void VideoPanelController::_beforeStart() {
    _recording = false;
    _elapsed = 0;
    _remaining = 0;
    emit recordingChanged(false);
}

void VideoPanelController::_cameraFailed() {
    if (_recording) {
        // Makes the pending tick stale, so it cannot act on a recording that has already ended.
        ++_clock;
        _endRecordingState();
    }
}

QCoro::Task<> VideoPanelController::toggleRecord() {
    const QPointer<VideoPanelController> self(this);
    // A second press while a recording starts or its clip is being made changes nothing.
    if (_starting || _saving) {
        co_return;
    }
    _info(QStringLiteral("record button"));
    if (!hasLiveCamera()) {
        _info(QStringLiteral("starting video camera..."));
        auto starting = _start();
        co_await starting;
        if (!self) {
            co_return;
        }
    }
    if (!hasLiveCamera()) {
        _error(QStringLiteral("start video camera first"));
        co_return;
    }
    if (_recording) {
        auto finishing = _finishRecording();
        co_await finishing;
        co_return;
    }
    if (_atLimit()) {
        co_return;
    }
    const int seconds = _props.recordingSeconds;
    _starting = true;
    // Clears the flag on every way out, including the early returns below, and goes through the
    // QPointer because the coroutine may end after the panel.
    const auto started = qScopeGuard([self] {
        if (self) {
            self->_starting = false;
        }
    });
    // Set before the device has begun, so that update already holds camera changes back while the
    // recording starts. A failed start takes it back through _endRecordingState.
    _recording = true;
    _elapsed = 0;
    _remaining = seconds;
    emit recordingChanged(true);
    emit changed();
    _info(QStringLiteral("recording ") + QString::number(seconds) + QStringLiteral("s..."));

    auto beginning = _beginRecording(_controller);
    std::exception_ptr failure = (co_await beginning).failure;
    if (!failure || !self) {
        co_return;
    }
    // Only a media type error is worth another camera; other failures go straight to the end of
    // the recording.
    if (isCameraRecordMediaTypeError(failure)) {
        _info(QStringLiteral("record unsupported on ") +
              (_selectedName ? cameraDisplayName(*_selectedName) : QStringLiteral("?")) +
              QStringLiteral(", switching camera..."));
        auto reopening = _reopenExcludingForRecord(_selectedName.value_or(QString()));
        const std::shared_ptr<CameraController> replacement = co_await reopening;
        if (!self) {
            co_return;
        }
        if (replacement) {
            auto again = _beginRecording(replacement);
            // Replaces the first failure, so the message below tells why the second camera failed.
            // If no replacement was opened, the first failure is the one reported.
            failure = (co_await again).failure;
            if (!failure || !self) {
                co_return;
            }
        }
    }
    ++_clock;
    _error(QStringLiteral("record start failed: ") + textOf(failure));
    _endRecordingState();
}

// Hands a failure back as a value instead of throwing, because the caller has to await the camera
// switch and C++ forbids co_await inside a catch handler.
QCoro::Task<VideoPanelController::RecordingStart>
VideoPanelController::_beginRecording(std::shared_ptr<CameraController> camera) {
    const QPointer<VideoPanelController> self(this);
    try {
        auto starting = camera->startVideoRecording();
        co_await starting;
    } catch (...) {
        co_return RecordingStart{std::current_exception()};
    }
    if (self) {
        // Each recording gets its own clock number, which its ticks carry along. The counters are
        // set again here so that time spent starting the device is not counted.
        const quint64 clock = ++_clock;
        _elapsed = 0;
        _remaining = _props.recordingSeconds;
        emit changed();
        _env.scheduler->after(1s, this, [this, clock] { _tick(clock); });
    }
    RecordingStart started;
    co_return started;
}

// With 10 seconds, ticks 1 to 9 raise the elapsed time to 9 and leave 1 remaining; the tenth finds
// next equal to 10 and ends the recording. Each tick schedules the following one, so a stale
// number ends the chain.
void VideoPanelController::_tick(quint64 clock) {
    if (clock != _clock) {
        return;
    }
    const int seconds = _props.recordingSeconds;
    const int next = _elapsed + 1;
    if (next < seconds) {
        _elapsed = next;
        _remaining = seconds - next;
        emit changed();
        _env.scheduler->after(1s, this, [this, clock] { _tick(clock); });
        return;
    }
    ++_clock;
    auto finishing = _finishRecording();
}

// Reached from the button and from the last tick. The clock moves on first so that no tick
// interferes, and the saving flag turns a second call away while the clip is being stored.
QCoro::Task<> VideoPanelController::_finishRecording() {
    ++_clock;
    if (!_controller || !_recording || _saving) {
        co_return;
    }
    const QPointer<VideoPanelController> self(this);
    _saving = true;
    emit changed();
    const std::shared_ptr<CameraController> camera = _controller;
    const QString folder = QDir(_env.mediaRoot).filePath(QStringLiteral("videos"));
    try {
        auto stopping = camera->stopVideoRecording();
        const QString recorded = co_await stopping;
        if (!self) {
            co_return;
        }
        // A recorded clip gets the operator's rotation. The namespace is needed because the member
        // importVideo hides the free function.
        auto importing =
            tessivane::importVideo(recorded, folder, preset(), true, _rotateTurns, _mediaLog());
        const QString path = co_await importing;
        if (!self) {
            co_return;
        }
        emit videoReady(path);
        _info(QStringLiteral("video: ") + QFileInfo(path).fileName());
    } catch (const std::exception& error) {
        if (self) {
            _error(QStringLiteral("record stop failed: ") + QString::fromUtf8(error.what()));
        }
    }
    if (self) {
        // Cleared before the state is reset, so listeners to the signals sent there see a panel
        // that is no longer saving. Success and failure both pass here.
        _saving = false;
        _endRecordingState();
    }
}

void VideoPanelController::_endRecordingState() {
    _recording = false;
    _elapsed = 0;
    _remaining = 0;
    emit recordingChanged(false);
    emit changed();
}

// Answers the replacement camera, or null when none could be opened or newer work took over.
// Claiming a new generation makes pending starts and restarts give way, and the number is compared
// again after each wait.
QCoro::Task<std::shared_ptr<CameraController>>
VideoPanelController::_reopenExcludingForRecord(QString failedName) {
    const QPointer<VideoPanelController> self(this);
    const std::shared_ptr<CameraHub> hub = _env.hub;
    const std::shared_ptr<Scheduler> scheduler = _env.scheduler;
    const quint64 mine = ++_gen;
    auto releasing = _release();
    co_await releasing;
    if (!self || _gen != mine) {
        co_return std::shared_ptr<CameraController>();
    }
    auto pausing = sleepFor(*scheduler, 150ms);
    co_await pausing;
    if (!self || _gen != mine) {
        co_return std::shared_ptr<CameraController>();
    }
    CameraAcquireOptions options{.forRecording = true};
    if (!failedName.isEmpty()) {
        options.excludeNames.insert(failedName);
    }
    CameraHub::Acquired acquired;
    try {
        // The requested name is empty, so no particular camera is asked for, and the one that just
        // failed is excluded through the options.
        auto acquiring = hub->acquireBest(_cameras, _props.recordAudio, QString(), options);
        acquired = co_await acquiring;
    } catch (const std::exception& error) {
        if (self) {
            _error(QStringLiteral("video cam switch failed: ") + QString::fromUtf8(error.what()));
        }
        co_return std::shared_ptr<CameraController>();
    }
    // Overtaken after the camera was leased: it goes back to the hub, since nobody else knows of
    // this lease.
    if (!self || _gen != mine) {
        auto giving = hub->release(acquired.controller);
        co_await giving;
        co_return std::shared_ptr<CameraController>();
    }
    _controller = acquired.controller;
    _selectedName = acquired.camera.name;
    _watch(acquired.controller);
    emit cameraChosen(acquired.camera.name);
    _info(_cameraLine(acquired.camera.name));
    emit changed();
    co_return acquired.controller;
}

QCoro::Task<> VideoPanelController::importVideo() {
    const QPointer<VideoPanelController> self(this);
    if (_recording) {
        _error(QStringLiteral("cannot import while recording"));
        co_return;
    }
    if (_atLimit()) {
        co_return;
    }
    const QString folder = QDir(_env.mediaRoot).filePath(QStringLiteral("videos"));
    try {
        auto picking = _env.pickFile(true);
        const QString picked = co_await picking;
        if (!self || picked.isEmpty()) {
            co_return;
        }
        // Imported clips get 0 turns; the operator's rotation is meant for what the camera
        // records.
        auto importing = tessivane::importVideo(picked, folder, preset(), false, 0, _mediaLog());
        const QString path = co_await importing;
        if (!self) {
            co_return;
        }
        emit videoReady(path);
        _info(QStringLiteral("import video: ") + QFileInfo(path).fileName());
    } catch (const std::exception& error) {
        if (self) {
            _error(QStringLiteral("import video failed: ") + QString::fromUtf8(error.what()));
        }
    }
}

// The returned function can outlive the panel, so it checks the QPointer and drops messages once
// the panel is gone.
MediaLog VideoPanelController::_mediaLog() {
    const QPointer<VideoPanelController> self(this);
    return [self](const QString& message, bool isError) {
        if (self) {
            emit self->log(message, isError);
        }
    };
}

} // namespace tessivane
