/*
 * Adds a recording badge to the capture panel. The controller holds the state, and _overlay turns
 * it into the badge's text and tone, or into no overlay when nothing is recorded or saved. The
 * badge is built once and reused.
 */
#include "features/workstation/widgets/VideoPanel.h"

#include "theme/WorkstationTheme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tessivane {

// Delegates so that the base class and _controller receive the same new controller.
VideoPanel::VideoPanel(CaptureEnvironment environment, const L10n& l10n, CaptureProps props,
                       QWidget* parent)
    : VideoPanel(new VideoPanelController(std::move(environment), l10n, std::move(props)), l10n,
                 parent) {}

VideoPanel::VideoPanel(VideoPanelController* controller, L10n l10n, QWidget* parent)
    : CapturePanel(controller, std::move(l10n), QStringLiteral("ws.video"),
                   QStringLiteral("videocam"), parent)
    , _controller(controller)
    , _badge(new QWidget(this))
    , _badgeText(new QLabel()) {
    // A red pill (#F44336 at 92 %) with a white dot and the seconds in bold white.
    _badge->setObjectName(QStringLiteral("wsRecBadge"));
    _badge->setAttribute(Qt::WA_StyledBackground);
    _dot = new QLabel();
    _dot->setObjectName(QStringLiteral("wsRecDot"));
    _dot->setFixedSize(8, 8);
    auto* row = new QHBoxLayout(_badge);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(6);
    row->addWidget(_dot);
    row->addWidget(_badgeText);
    _badge->hide();
    // Comes after the badge is complete. From this constructor a virtual call reaches this class's
    // _overlay, which it would not from the base constructor.
    _refresh();
}

QString VideoPanel::badgeText() const {
    // The label keeps its last text after a clip ends, so the controller's state decides whether
    // that text counts.
    return _controller->recording() || _controller->saving() ? _badgeText->text() : QString();
}

QWidget* VideoPanel::_overlay() {
    const bool saving = _controller->saving();
    if (!_controller->recording() && !saving) {
        return nullptr;
    }
    // Red with the seconds while recording; blue "Saving video…" until the clip is ready.
    _badgeText->setText(saving ? _texts().t(QStringLiteral("ws.saving_video"))
                               : QStringLiteral("%1 s / %2 s")
                                     .arg(_controller->elapsed())
                                     .arg(_controller->remaining()));
    // The text may change at every call, but the costlier restyling runs only when the tone does.
    // On the first call the property is unset and matches neither name, so the badge gets its
    // style then.
    if (_badge->property("tone").toString() != (saving ? "saving" : "recording")) {
        _badge->setProperty("tone", saving ? "saving" : "recording");
        _dot->setVisible(!saving);
        restyle(_badge);
    }
    return _badge;
}

} // namespace tessivane
