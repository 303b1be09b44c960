#pragma once

#include "core/platform/Camera.h"

#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QVideoSink>

#include <optional>
#include <vector>

namespace tessivane::test {

// Cameras whose behaviour a test writes down: which resolution classes they refuse and with
// what text, whether opening fails otherwise, whether recording is refused, what a picture
// and a recording produce. Every controller made is recorded, with its opens and disposes.
class ScriptedCameraBackend : public CameraBackend {
public:
    struct Camera {
        QString name{};
        QSet<ResolutionClass> refuses{};
        QString refusalText = QStringLiteral("resolution not supported");
        // Opening fails with this (not a camera error) when set.
        std::optional<QString> otherFailure{};
        // Starting a recording fails with this camera error text when set.
        std::optional<QString> recordError{};
        QImage frame = defaultFrame();
        // What a finished recording yields; a file named "recording.mp4" when empty.
        QString recordingFile{};
    };
    struct Made {
        QString camera;
        ResolutionClass resolution;
        bool audio;
        bool initialized = false;
        int disposes = 0;
        int pictures = 0;
        int recordings = 0;
    };

    ScriptedCameraBackend();
    explicit ScriptedCameraBackend(QList<Camera> cameras);

    QCoro::Task<QList<CameraDescription>> listCameras() override;
    std::shared_ptr<CameraController> createController(const CameraDescription& camera,
                                                       ResolutionClass resolution,
                                                       bool audio) override;

    static QImage defaultFrame();
    Camera* find(const QString& name);
    // How many controllers of `name` were opened successfully.
    int opens(const QString& name) const;
    // Whether every controller made was disposed exactly once.
    bool eachDisposedOnce() const;
    // The cameras of the controllers opened and not yet disposed, in the order they were made.
    QStringList openNames() const;
    int enumerations = 0;
    // So many of the next enumerations fail with a camera error.
    int failNextEnumerations = 0;
    QList<Camera> cameras;
    std::vector<std::shared_ptr<Made>> made;
    QTemporaryDir files;
};

} // namespace tessivane::test
