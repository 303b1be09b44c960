/*
 * Binds a capture controller to its card. Input goes one way, from the rotate button and the
 * resolution list to the controller; its `changed` signal comes back and `_refresh` sets the
 * preview, placeholder and controls from the controller's state. The widgets therefore hold no
 * capture state of their own, and a subclass adds only what `_overlay` returns.
 */
#include "features/workstation/widgets/CapturePanel.h"

#include "controllers/capture/CapturePanelController.h"
#include "features/workstation/widgets/CameraPreviewBox.h"
#include "theme/Icons.h"
#include "theme/WsPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessivane {

CapturePanel::CapturePanel(CapturePanelController* controller, L10n l10n, QString titleKey,
                           const QString& iconName, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
    , _l10n(std::move(l10n))
    , _titleKey(std::move(titleKey))
    , _preview(
          new CameraPreviewBox(controller->preset().width / double(controller->preset().height)))
    , _placeholder(new CameraPreviewPlaceholder(
          controller->preset().width / double(controller->preset().height), iconName))
    , _rotate(new QPushButton())
    , _resolution(new QComboBox()) {
    // The panel now owns the controller, which is deleted along with it.
    controller->setParent(this);
    _rotate->setIcon(themedIcon(QStringLiteral("rotate_right"), QColor(0x2C, 0x3E, 0x50)));
    _rotate->setProperty("tone", "text");
    _rotate->setFixedSize(32, 32);
    _rotate->setCursor(Qt::PointingHandCursor);
    _resolution->setFixedWidth(96);
    for (const MediaPreset& preset : MediaPreset::all()) {
        _resolution->addItem(preset.label(), preset.id);
    }
    auto* trailing = new QWidget();
    auto* controls = new QHBoxLayout(trailing);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(6);
    controls->addWidget(_rotate);
    controls->addWidget(_resolution);

    auto* body = new QWidget();
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    // Both sit in the same column, and `_refresh` shows exactly one of them, so they appear to
    // share one place.
    stack->addWidget(_preview);
    stack->addWidget(_placeholder);
    auto* footer = new QWidget();
    _footer = new QVBoxLayout(footer);
    _footer->setContentsMargins(0, 0, 0, 0);
    _panel = new WsPanel(_l10n.t(_titleKey), body, trailing, footer);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_panel);

    connect(_rotate, &QPushButton::clicked, controller, &CapturePanelController::rotateClockwise);
    // `activated` fires only for the operator's choice, so the index set in `_refresh` does not
    // come back here as a new request.
    connect(_resolution, &QComboBox::activated, this, [this](int index) {
        _controller->chooseResolution(_resolution->itemData(index).toString());
    });
    connect(controller, &CapturePanelController::changed, this, &CapturePanel::_refresh);
    _relabel();
    // During construction a virtual call stays in this class, so `_overlay` gives none here; a
    // subclass's badge can appear from the next refresh on.
    _refresh();
}

void CapturePanel::setGallery(QWidget* gallery) {
    if (_gallery != nullptr) {
        _footer->removeWidget(_gallery);
        // Deleted from the event loop rather than at once, so a gallery whose own signal led here
        // can finish its handler.
        _gallery->deleteLater();
    }
    _gallery = gallery;
    if (gallery != nullptr) {
        _footer->addWidget(gallery);
    }
}

void CapturePanel::setL10n(const L10n& l10n) {
    _l10n = l10n;
    // The controller gets the new texts before `_refresh` reads its status text.
    _controller->setL10n(l10n);
    _relabel();
    _refresh();
}

void CapturePanel::_relabel() {
    _panel->setTitle(_l10n.t(_titleKey));
    _rotate->setToolTip(_l10n.t(QStringLiteral("ws.rotate")));
}

void CapturePanel::_refresh() {
    const MediaPreset& preset = _controller->preset();
    const double aspect = preset.width / double(preset.height);
    const bool live = _controller->hasLiveCamera();
    // Both boxes get the ratio, including the hidden one, so the height is already right when they
    // swap.
    _preview->setAspectRatio(aspect);
    _placeholder->setAspectRatio(aspect);
    _preview->setVisible(live);
    _placeholder->setVisible(!live);
    if (live) {
        // Repeated on each change, but the preview ignores a sink it already has, so the picture
        // does not flicker.
        _preview->setSource(_controller->camera()->previewSink());
        _preview->setQuarterTurns(_controller->rotateTurns());
        _preview->setOverlay(_overlay());
    } else {
        // Letting go of the sink stops frames and clears the last picture, so an old image cannot
        // show when a camera opens again.
        _preview->setSource(nullptr);
        _preview->setOverlay(nullptr);
        _placeholder->show(_controller->busy(), _controller->statusText());
    }
    const int index = _resolution->findData(_controller->resolutionId());
    // An id that is not in the list falls back to the first preset in the display; the
    // controller's choice is not changed.
    _resolution->setCurrentIndex(index >= 0 ? index : 0);
    const bool enabled = _controller->controlsEnabled();
    _resolution->setEnabled(enabled);
    _rotate->setEnabled(enabled);
}

} // namespace tessivane
