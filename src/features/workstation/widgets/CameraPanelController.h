#pragma once

#include "features/workstation/widgets/CapturePanelController.h"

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
    // Stores the picture bytes as a photo on a worker thread; turned only when taken by the
    // camera.
    QCoro::Task<QString> _persistCropped(QByteArray bytes, bool fromCamera);
};

} // namespace tessivane
