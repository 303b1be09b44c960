/*
 * Plays the part of camera hardware from a script that a test can edit at any time. The backend
 * lists its cameras and makes controllers; for each controller it keeps a record that the
 * controller shares and fills in as it is opened, used and disposed. Controllers look their camera
 * up by name on each call, so a change to the script, or a camera's removal, reaches controllers
 * that already exist. Pictures and placeholder recordings go to the backend's temporary folder, so
 * they must be read while the backend lives.
 */
#include "support/ScriptedCameras.h"

#include "core/AppError.h"
#include "core/CameraError.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <algorithm>

namespace tessivane::test {

namespace {

// Holds the backend by reference, so the backend must outlive every controller it made.
class ScriptedController : public CameraController {
public:
    ScriptedController(ScriptedCameraBackend& backend, QString camera,
                       std::shared_ptr<ScriptedCameraBackend::Made> made)
        : _backend(backend)
        , _camera(std::move(camera))
        , _made(std::move(made)) {}

    // The checks run in order: a missing camera, then a refused resolution, then the other
    // failure, so a camera with both of the latter reports the refusal. The record is marked only
    // after all three pass, which keeps failed attempts out of opens().
    QCoro::Task<> initialize() override {
        const ScriptedCameraBackend::Camera* camera = _backend.find(_camera);
        if (camera == nullptr) {
            throw CameraError(QStringLiteral("device gone"));
        }
        // The resolution is fixed when the controller is made, so trying another one takes a new
        // controller and adds a second record.
        if (camera->refuses.contains(_made->resolution)) {
            throw CameraError(camera->refusalText);
        }
        if (camera->otherFailure) {
            throw AppError(*camera->otherFailure);
        }
        _made->initialized = true;
        co_return;
    }
    QCoro::Task<> dispose() override {
        // A count rather than a flag, so that a second dispose shows: at 2, eachDisposedOnce()
        // answers false.
        ++_made->disposes;
        _recording = false;
        co_return;
    }
    // Disposing leaves the initialized mark set for opens() to count, so both values are needed
    // here.
    bool isInitialized() const override { return _made->initialized && _made->disposes == 0; }
    bool isRecordingVideo() const override { return _recording; }
    QSize previewSize() const override {
        const auto* camera = _backend.find(_camera);
        return camera != nullptr ? camera->frame.size() : QSize();
    }
    QCoro::Task<QString> takePicture() override {
        const auto* camera = _backend.find(_camera);
        // A fresh name for each picture keeps a later one from overwriting an earlier one.
        const QString path = QDir(_backend.files.path())
                                 .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                           QStringLiteral(".jpg"));
        // Saving a null frame fails too, so a test can script a failed capture by giving the
        // camera an empty image.
        if (camera == nullptr || !camera->frame.save(path, "JPG", 95)) {
            throw CameraError(QStringLiteral("capture failed"));
        }
        ++_made->pictures;
        co_return path;
    }
    QCoro::Task<> startVideoRecording() override {
        const auto* camera = _backend.find(_camera);
        if (camera != nullptr && camera->recordError) {
            throw CameraError(*camera->recordError);
        }
        _recording = true;
        // Counted at the start, so a recording that is never stopped is included; a refused one is
        // not.
        ++_made->recordings;
        co_return;
    }
    QCoro::Task<QString> stopVideoRecording() override {
        if (!_recording) {
            throw CameraError(QStringLiteral("not recording"));
        }
        _recording = false;
        const auto* camera = _backend.find(_camera);
        // The scripted path is handed back as it is, without checking that the file exists.
        if (camera != nullptr && !camera->recordingFile.isEmpty()) {
            co_return camera->recordingFile;
        }
        // The name is fixed, so each placeholder replaces the one before. Its content cannot be
        // decoded; a test that needs a playable video sets recordingFile.
        const QString path = QDir(_backend.files.path()).filePath(QStringLiteral("recording.mp4"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("not really a video");
        co_return path;
    }
    QVideoSink* previewSink() override { return &_sink; }

private:
    ScriptedCameraBackend& _backend;
    QString _camera;
    // Shared with the backend's list, so the counts can still be read after the controller is
    // gone.
    std::shared_ptr<ScriptedCameraBackend::Made> _made;
    bool _recording = false;
    QVideoSink _sink;
};

} // namespace

ScriptedCameraBackend::ScriptedCameraBackend() = default;

ScriptedCameraBackend::ScriptedCameraBackend(QList<Camera> list)
    : cameras(std::move(list)) {}

QCoro::Task<QList<CameraDescription>> ScriptedCameraBackend::listCameras() {
    // Counted before the failure check, so failed attempts are included: with failNextEnumerations
    // at 2, two calls throw, the third lists, and enumerations ends at 3.
    ++enumerations;
    if (failNextEnumerations > 0) {
        --failNextEnumerations;
        throw CameraError(QStringLiteral("enumeration failed"));
    }
    QList<CameraDescription> list;
    for (const Camera& camera : cameras) {
        list << CameraDescription{camera.name, camera.name.toUtf8()};
    }
    co_return list;
}

std::shared_ptr<CameraController>
ScriptedCameraBackend::createController(const CameraDescription& camera, ResolutionClass resolution,
                                        bool audio) {
    // Made without checking that the camera exists; a missing one shows up only in initialize().
    auto record = std::make_shared<Made>(Made{camera.name, resolution, audio});
    made.push_back(record);
    return std::make_shared<ScriptedController>(*this, camera.name, record);
}

QImage ScriptedCameraBackend::defaultFrame() {
    QImage frame(1280, 720, QImage::Format_RGB32);
    frame.fill(Qt::darkGray);
    return frame;
}

// The first match wins, so names should be distinct. The pointer leads into the list and holds
// only until cameras is changed.
ScriptedCameraBackend::Camera* ScriptedCameraBackend::find(const QString& name) {
    const auto it = std::find_if(cameras.begin(), cameras.end(),
                                 [&](const Camera& camera) { return camera.name == name; });
    return it == cameras.end() ? nullptr : &*it;
}

int ScriptedCameraBackend::opens(const QString& name) const {
    return int(std::count_if(made.begin(), made.end(), [&](const auto& record) {
        // Disposed controllers still count as long as they were opened once.
        return record->camera == name && record->initialized;
    }));
}

// Controllers that never opened must be disposed as well. With no controllers made, the answer is
// true.
bool ScriptedCameraBackend::eachDisposedOnce() const {
    return std::all_of(made.begin(), made.end(),
                       [](const auto& record) { return record->disposes == 1; });
}

QStringList ScriptedCameraBackend::openNames() const {
    QStringList names;
    for (const auto& record : made) {
        if (record->initialized && record->disposes == 0) {
            names << record->camera;
        }
    }
    return names;
}

} // namespace tessivane::test
