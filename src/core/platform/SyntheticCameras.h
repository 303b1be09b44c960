#pragma once

#include "core/platform/Camera.h"

namespace tessivane {

// Two cameras that need no hardware ("--fake-cameras"): "Synthetic Photo Cam" and
// "AX-Synthetic Video" show a moving test pattern with a frame counter and the time, take real
// JPEG pictures of the current frame (1280×720 in the high class) and record real MP4 clips of
// the pattern through ffmpeg.
class SyntheticCameraBackend : public CameraBackend {
public:
    QCoro::Task<QList<CameraDescription>> listCameras() override;
    std::shared_ptr<CameraController> createController(const CameraDescription& camera,
                                                       ResolutionClass resolution,
                                                       bool audio) override;

    // The frame size a resolution class gives: 426×240, 854×480, 1280×720, 1920×1080.
    static QSize frameSize(ResolutionClass resolution);
};

} // namespace tessivane
