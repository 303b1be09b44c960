#pragma once

#include "core/platform/Camera.h"

namespace tessivane {

// The webcams Qt Multimedia sees (QMediaDevices::videoInputs), opened through QCamera in a
// capture session with an image capture, a recorder (H.264/AAC in MP4) and a video sink.
class QtCameraBackend : public CameraBackend {
public:
    QCoro::Task<QList<CameraDescription>> listCameras() override;
    std::shared_ptr<CameraController> createController(const CameraDescription& camera,
                                                       ResolutionClass resolution,
                                                       bool audio) override;
};

// The frame height a resolution class asks for: 240, 480, 720, 1080.
int resolutionClassHeight(ResolutionClass resolution);

} // namespace tessivane
