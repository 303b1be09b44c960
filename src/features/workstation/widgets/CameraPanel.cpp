/*
 * Creates the photo controller and passes it to the shared panel, which becomes its parent.
 */
#include "features/workstation/widgets/CameraPanel.h"

namespace tessivane {

CameraPanel::CameraPanel(CaptureEnvironment environment, const L10n& l10n, CaptureProps props,
                         QWidget* parent)
    : CameraPanel(new CameraPanelController(std::move(environment), l10n, std::move(props)), l10n,
                  parent) {}

// Lets one pointer reach both the base, which takes the general type, and `_controller`, which
// keeps the photo type.
CameraPanel::CameraPanel(CameraPanelController* controller, L10n l10n, QWidget* parent)
    : CapturePanel(controller, std::move(l10n), QStringLiteral("ws.photo"),
                   QStringLiteral("photo_camera"), parent)
    , _controller(controller) {}

} // namespace tessivane
