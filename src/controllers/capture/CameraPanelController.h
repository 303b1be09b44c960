#pragma once

#include "controllers/capture/CapturePanelController.h"

namespace tessivane {

// The photo panel without its widgets: takes a picture with the open camera (or imports an
// image file), turns it as the operator set, crops it to the preset and stores it as a JPEG in
// the "photos" folder; the finished path leaves through `photoReady`.
class CameraPanelController : public CapturePanelController {
    Q_OBJECT
public:
    CameraPanelController(CaptureEnvironment environment, L10n l10n, CaptureProps props,
                          QObject* parent = nullptr);

    // Neither throws: every failure ends in a log line.
    QCoro::Task<> capturePhoto();
    QCoro::Task<> importPhoto();

signals:
    void photoReady(const QString& path);

private:
    // Logs and answers true when the product holds as many photos as it may.
    bool _atLimit();
    // Stores a picture file (left where it is) as a photo on a worker thread; turned only
    // when taken by the camera.
    QCoro::Task<QString> _persistCropped(QString file, bool fromCamera);
    void _handOver(const QString& path, const QString& logPrefix);
};

} // namespace tessivane
