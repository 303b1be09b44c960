#pragma once

#include "controllers/capture/CameraPanelController.h"
#include "features/workstation/widgets/CapturePanel.h"

namespace tessivane {

// The photo half of the capture area: the photo camera's live preview, its rotate button and
// resolution drop-down, and the product's photos under it.
class CameraPanel : public CapturePanel {
    Q_OBJECT
public:
    CameraPanel(CaptureEnvironment environment, const L10n& l10n, CaptureProps props,
                QWidget* parent = nullptr);

    CameraPanelController* controller() const { return _controller; }

private:
    CameraPanel(CameraPanelController* controller, L10n l10n, QWidget* parent);

    CameraPanelController* _controller;
};

} // namespace tessivane
