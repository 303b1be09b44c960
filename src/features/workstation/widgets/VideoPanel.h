#pragma once

#include "controllers/capture/VideoPanelController.h"
#include "features/workstation/widgets/CapturePanel.h"

class QLabel;

namespace tessivane {

// The video half of the capture area: the video camera's live preview with the recording
// badge, its rotate button and resolution drop-down, and the product's video under it.
class VideoPanel : public CapturePanel {
    Q_OBJECT
public:
    VideoPanel(CaptureEnvironment environment, const L10n& l10n, CaptureProps props,
               QWidget* parent = nullptr);

    VideoPanelController* controller() const { return _controller; }
    // The badge's text while recording ("3 s / 7 s").
    QString badgeText() const;

private:
    VideoPanel(VideoPanelController* controller, L10n l10n, QWidget* parent);
    QWidget* _overlay() override;

    VideoPanelController* _controller;
    QWidget* _badge;
    QLabel* _badgeText;
    QLabel* _dot = nullptr;
};

} // namespace tessivane
