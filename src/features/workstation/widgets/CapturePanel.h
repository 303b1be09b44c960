#pragma once

#include "core/L10n.h"

#include <QWidget>

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace tessivane {

class CameraPreviewBox;
class CameraPreviewPlaceholder;
class CapturePanelController;
class WsPanel;

// The card both capture panels share: the title with the rotate button and the resolution
// drop-down, the live preview or its placeholder, and the gallery under it. It redraws from its
// controller's state and hands the header's input to it.
class CapturePanel : public QWidget {
    Q_OBJECT
public:
    // The gallery shown under the preview; the panel takes it over.
    void setGallery(QWidget* gallery);
    void setL10n(const L10n& l10n);

protected:
    CapturePanel(CapturePanelController* controller, L10n l10n, QString titleKey,
                 const QString& iconName, QWidget* parent);

    // What the preview shows in its corner now (the video panel's recording badge); none
    // otherwise.
    virtual QWidget* _overlay() { return nullptr; }
    void _refresh();
    const L10n& _texts() const { return _l10n; }

private:
    void _relabel();

    CapturePanelController* _controller;
    L10n _l10n;
    QString _titleKey;
    WsPanel* _panel;
    CameraPreviewBox* _preview;
    CameraPreviewPlaceholder* _placeholder;
    QPushButton* _rotate;
    QComboBox* _resolution;
    QVBoxLayout* _footer;
    QWidget* _gallery = nullptr;
};

} // namespace tessivane
