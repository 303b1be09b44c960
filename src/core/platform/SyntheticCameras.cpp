/*
 * Simulates cameras by drawing a moving test picture on a timer. Each tick draws one image, which
 * goes to the preview sink and, while a recording runs, as JPEG into the standard input of an
 * ffmpeg process that encodes the clip. takePicture() saves that same latest image. Whether
 * _recorder is set tells if a recording is on, and the ticks, stopVideoRecording() and
 * _abandonRecording() all act on it. initialize() comes first, and a disposed controller cannot be
 * opened again.
 */
#include "core/platform/SyntheticCameras.h"

#include "core/CameraError.h"
#include "core/LogCategories.h"
#include "core/SettledSignal.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>
#include <QVideoFrame>
#include <QVideoSink>

#include <cstring>

namespace tessivane {

namespace {

constexpr int kFramesPerSecond = 15;

const QString kPhotoCam = QStringLiteral("Synthetic Photo Cam");
const QString kVideoCam = QStringLiteral("AX-Synthetic Video");

class SyntheticController : public CameraController {
public:
    SyntheticController(QString name, QSize size, bool audio)
        : _name(std::move(name))
        , _size(size)
        , _audio(audio) {
        // Integer division gives 66 ms, a little faster than 15 frames a second; _writeFrames()
        // goes by the clock, so the surplus ticks do not lengthen a clip.
        _ticker.setInterval(1000 / kFramesPerSecond);
        connect(&_ticker, &QTimer::timeout, this, [this] { _tick(); });
    }
    // A controller dropped without dispose() would otherwise leave its unfinished clip on disk.
    ~SyntheticController() override { _abandonRecording(); }

    QCoro::Task<> initialize() override {
        if (_disposed) {
            throw CameraError(QStringLiteral("camera disposed"));
        }
        // Draws a first frame before the camera counts as open, so that a picture taken straight
        // away has an image to save.
        _tick();
        _ticker.start();
        _open = true;
        co_return;
    }
    QCoro::Task<> dispose() override {
        _disposed = true;
        _open = false;
        _ticker.stop();
        _abandonRecording();
        co_return;
    }
    bool isInitialized() const override { return _open; }
    bool isRecordingVideo() const override { return _recorder != nullptr; }
    QSize previewSize() const override { return _open ? _size : QSize(); }

    QCoro::Task<QString> takePicture() override {
        if (!_open) {
            throw CameraError(QStringLiteral("camera not open"));
        }
        const QString path = cameraScratchFile(QStringLiteral(".jpg"));
        if (!_frame.save(path, "JPG", 92)) {
            throw CameraError(QStringLiteral("could not write ") + path);
        }
        co_return path;
    }

    QCoro::Task<> startVideoRecording() override {
        if (!_open) {
            throw CameraError(QStringLiteral("camera not open"));
        }
        if (_recorder) {
            throw CameraError(QStringLiteral("already recording"));
        }
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty()) {
            throw CameraError(QStringLiteral("recording needs ffmpeg on the search path"));
        }
        _recordingFile = cameraScratchFile(QStringLiteral(".mp4"));
        // Frames travel as JPEG: raw ones (3.7 MB each at 1280x720) fill the pipe faster than
        // the event loop can feed it, and a four-second clip took a minute to arrive.
        QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                         QStringLiteral("error"),        QStringLiteral("-y"),
                         QStringLiteral("-f"),           QStringLiteral("image2pipe"),
                         QStringLiteral("-c:v"),         QStringLiteral("mjpeg"),
                         QStringLiteral("-framerate"),   QString::number(kFramesPerSecond),
                         QStringLiteral("-i"),           QStringLiteral("-")};
        // The generated tone has no end of its own; -shortest lets the clip end with the video
        // frames.
        if (_audio) {
            args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                 << QStringLiteral("sine=frequency=440:sample_rate=44100") << QStringLiteral("-c:a")
                 << QStringLiteral("aac") << QStringLiteral("-shortest");
        }
        args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
             << QStringLiteral("ultrafast") << QStringLiteral("-pix_fmt")
             << QStringLiteral("yuv420p") << QStringLiteral("-movflags")
             << QStringLiteral("+faststart") << _recordingFile;
        _recorder = std::make_unique<QProcess>();
        _recorder->setStandardOutputFile(QProcess::nullDevice());
        _recorder->start(ffmpeg, args);
        // Blocks for up to five seconds. The error text is copied before the reset, which destroys
        // the process that holds it, and the reset makes isRecordingVideo() false again.
        if (!_recorder->waitForStarted(5000)) {
            const QString reason = _recorder->errorString();
            _recorder.reset();
            throw CameraError(QStringLiteral("could not start ffmpeg: ") + reason);
        }
        qCDebug(lcCamera) << _name << "recording to" << _recordingFile;
        // The clock starts only once ffmpeg runs, so its start-up time does not count towards the
        // clip; the call below writes the first frame at once.
        _recordingClock.start();
        _framesWritten = 0;
        _writeFrames();
        co_return;
    }

    QCoro::Task<QString> stopVideoRecording() override {
        if (!_recorder) {
            throw CameraError(QStringLiteral("not recording"));
        }
        // Tops the clip up to the present moment, while _recorder is still set.
        _writeFrames();
        // Taking the process out of the member ends the recording for the rest of the class: ticks
        // that arrive during the wait below no longer write to a channel that is being closed.
        const std::unique_ptr<QProcess> recorder = std::move(_recorder);
        const QString file = _recordingFile;
        // ffmpeg finishes the file once its input ends.
        SettledSignal ended;
        // If ffmpeg has already exited, finished will not be emitted again and waiting for it
        // would never end.
        bool done = recorder->state() == QProcess::NotRunning;
        QObject::connect(recorder.get(), &QProcess::finished, &ended, [&] {
            done = true;
            emit ended.settled();
        });
        recorder->closeWriteChannel();
        if (!done) {
            auto ending = qCoro(&ended, &SettledSignal::settled);
            co_await ending;
        }
        // Standard error was left as a pipe when the process started, so ffmpeg's own message is
        // available for the exception.
        if (recorder->exitStatus() != QProcess::NormalExit || recorder->exitCode() != 0) {
            throw CameraError(QStringLiteral("recording failed: ") +
                              QString::fromLocal8Bit(recorder->readAllStandardError()).trimmed());
        }
        co_return file;
    }

    QVideoSink* previewSink() override { return &_sink; }

private:
    void _tick() {
        ++_frameNumber;
        _frame = _draw();
        QVideoFrame frame(QVideoFrameFormat(_size, QVideoFrameFormat::Format_BGRX8888));
        if (frame.map(QVideoFrame::WriteOnly)) {
            // Rows are copied one by one because the video frame may pad its lines beyond width *
            // 4 bytes.
            const int stride = frame.bytesPerLine(0);
            for (int y = 0; y < _size.height(); ++y) {
                std::memcpy(frame.bits(0) + y * stride, _frame.constScanLine(y),
                            size_t(_size.width()) * 4);
            }
            frame.unmap();
            _sink.setVideoFrame(frame);
        }
        if (_recorder) {
            _writeFrames();
        }
    }

    // Keeps the clip in step with the clock: when frames come late (a busy machine), the
    // current one is written as often as the frame rate asks, so the clip lasts as long as the
    // recording did.
    void _writeFrames() {
        // The 1 makes a frame due at time zero. After 2000 ms, 1 + 30 = 31 are due; if 28 were
        // written, the current image goes out three times.
        const qint64 due = 1 + _recordingClock.elapsed() * kFramesPerSecond / 1000;
        if (_framesWritten >= due) {
            return;
        }
        // Encoded once per call, however many copies are due.
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        _frame.save(&buffer, "JPG", 90);
        for (; _framesWritten < due; ++_framesWritten) {
            _recorder->write(jpeg);
        }
    }

    // Moving colour bars, a sweeping disc, the camera's name, the frame number and the time.
    QImage _draw() const {
        QImage image(_size, QImage::Format_RGB32);
        QPainter painter(&image);
        const int w = _size.width();
        const int h = _size.height();
        const int bars = 8;
        for (int i = 0; i < bars; ++i) {
            // The bars lie 45 degrees of hue apart and move by 3 per frame, so the colours repeat
            // after 120 frames. Bar 3 at frame 10 has 135 + 30 = 165.
            const int hue = (i * 360 / bars + _frameNumber * 3) % 360;
            // The extra pixel hides gaps from integer division: at width 854, bar 1 starts at 106
            // and bar 2 at 213, but 854 / 8 is only 106 wide.
            painter.fillRect(i * w / bars, 0, w / bars + 1, h, QColor::fromHsv(hue, 160, 220));
        }
        // Runs from 0 up to 59/60 over 60 frames, about four seconds; at frame 90 it is 0.5 and
        // the disc stands in the middle.
        const double phase = (_frameNumber % (kFramesPerSecond * 4)) / double(kFramesPerSecond * 4);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(255, 255, 255, 200));
        painter.setPen(Qt::NoPen);
        const int r = h / 8;
        painter.drawEllipse(QPoint(int(phase * w), h / 2), r, r);
        painter.fillRect(0, h - h / 5, w, h / 5, QColor(0, 0, 0, 170));
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(std::max(12, h / 14));
        font.setBold(true);
        painter.setFont(font);
        const QString caption = QStringLiteral("%1   #%2   %3")
                                    .arg(_name)
                                    .arg(_frameNumber, 6, 10, QLatin1Char('0'))
                                    .arg(QTime::currentTime().toString("HH:mm:ss.zzz"));
        painter.drawText(QRect(0, h - h / 5, w, h / 5), Qt::AlignCenter, caption);
        return image;
    }

    void _abandonRecording() {
        if (_recorder) {
            // The clip is thrown away, so ffmpeg is killed and not asked to finish. Waiting for
            // its end, two seconds at most, comes before the removal because it may still be
            // writing the file.
            _recorder->kill();
            _recorder->waitForFinished(2000);
            _recorder.reset();
            QFile::remove(_recordingFile);
        }
    }

    QString _name;
    QSize _size;
    bool _audio;
    bool _open = false;
    bool _disposed = false;
    int _frameNumber = 0;
    QImage _frame;
    QTimer _ticker;
    QVideoSink _sink;
    std::unique_ptr<QProcess> _recorder;
    QString _recordingFile;
    QElapsedTimer _recordingClock;
    qint64 _framesWritten = 0;
};

} // namespace

QCoro::Task<QList<CameraDescription>> SyntheticCameraBackend::listCameras() {
    co_return QList<CameraDescription>{{kPhotoCam, "synthetic-photo"},
                                       {kVideoCam, "synthetic-video"}};
}

std::shared_ptr<CameraController>
SyntheticCameraBackend::createController(const CameraDescription& camera,
                                         ResolutionClass resolution, bool audio) {
    // Only the name is used, as the caption in the picture; the device id is not looked at.
    return std::make_shared<SyntheticController>(camera.name, frameSize(resolution), audio);
}

// The widths are 16:9 rounded to an even number, 426.7 to 426 and 853.3 to 854, because yuv420p
// halves the colour planes in both directions and libx264 refuses odd sizes for it.
QSize SyntheticCameraBackend::frameSize(ResolutionClass resolution) {
    switch (resolution) {
    case ResolutionClass::low:
        return {426, 240};
    case ResolutionClass::medium:
        return {854, 480};
    case ResolutionClass::high:
        return {1280, 720};
    case ResolutionClass::veryHigh:
        return {1920, 1080};
    }
    return {1280, 720};
}

} // namespace tessivane
