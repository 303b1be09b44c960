#pragma once

#include "core/ResolutionClass.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

class QVideoSink;

namespace tessivane {

// A connected camera. Its name is unique per device and is its identity everywhere (also in
// the saved camera settings).
struct CameraDescription {
    QString name;
    // What the backend needs to find the device again (Qt's device id); opaque elsewhere.
    QByteArray deviceId;

    bool operator==(const CameraDescription& other) const { return name == other.name; }
};

// One camera, opened with a resolution class and an audio flag. Not open until `initialize`
// succeeds; every failure of the device is a CameraError carrying the driver's own text.
class CameraController : public QObject {
    Q_OBJECT
public:
    // Opens the device and starts its preview.
    virtual QCoro::Task<> initialize() = 0;
    // Closes the device; the controller is not used again afterwards.
    virtual QCoro::Task<> dispose() = 0;
    virtual bool isInitialized() const = 0;
    virtual bool isRecordingVideo() const = 0;
    // The size of the preview frames; empty while unknown.
    virtual QSize previewSize() const = 0;
    // Writes a JPEG of the current frame and yields its path.
    virtual QCoro::Task<QString> takePicture() = 0;
    // Completes once the recording runs.
    virtual QCoro::Task<> startVideoRecording() = 0;
    // Ends the recording and yields the path of the recorded file.
    virtual QCoro::Task<QString> stopVideoRecording() = 0;
    // Where the live preview frames arrive; owned by the controller.
    virtual QVideoSink* previewSink() = 0;

signals:
    // The device stopped working while open (unplugged, taken by another program).
    void failed(const QString& text);
};

// Lists the cameras and makes controllers for them: Qt Multimedia, the synthetic cameras of
// `--fake-cameras`, or a test's scripted cameras.
class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    // Every connected camera, in a stable order.
    virtual QCoro::Task<QList<CameraDescription>> listCameras() = 0;
    virtual std::shared_ptr<CameraController>
    createController(const CameraDescription& camera, ResolutionClass resolution, bool audio) = 0;
};

// A new file name in the temporary folder's "tessivane" folder (created when missing) for a
// picture or recording a camera writes; `suffix` is its extension with the dot.
QString cameraScratchFile(const QString& suffix);

} // namespace tessivane
