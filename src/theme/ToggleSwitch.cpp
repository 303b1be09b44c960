/*
 * Paints the checked state that QAbstractButton keeps and toggles, so the switch needs no state or
 * signal of its own.
 */
#include "theme/ToggleSwitch.h"

#include "theme/WorkstationTheme.h"

#include <QPainter>

namespace tessivane {

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const {
    return {44, 26};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The margin leaves room for the focus outline. At the hinted 44 x 26 the track is 40 x 20,
    // starting at (2, 3).
    const QRectF track = QRectF(rect()).adjusted(2, 3, -2, -3);
    QColor trackColour = isChecked() ? colors::primary : QColor(0xBD, 0xBD, 0xBD);
    if (!isEnabled()) {
        trackColour.setAlpha(110);
    }
    painter.setPen(hasFocus() ? QPen(colors::selected, 1.5) : Qt::NoPen);
    painter.setBrush(trackColour);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal knob = track.height() - 4;
    // The knob keeps 2 px from the track's edge: at the hinted size it is 16 wide and sits at x =
    // 4 when off and x = 24 when on.
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace tessivane
