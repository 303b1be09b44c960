/*
 * Paints a filled circle in a settable colour, over a larger translucent one when the glow is on,
 * in a widget whose fixed size is worked out once in the constructor.
 */
#include "theme/StatusDot.h"

#include <QPainter>

namespace tessivane {

namespace {

constexpr int kGlow = 3;

} // namespace

StatusDot::StatusDot(int diameter, bool glow, QWidget* parent)
    : QWidget(parent)
    , _diameter(diameter)
    , _glow(glow) {
    const int side = diameter + (glow ? 2 * kGlow : 0);
    setFixedSize(side, side);
}

void StatusDot::setColour(const QColor& colour) {
    if (colour != _colour) {
        _colour = colour;
        update();
    }
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (_glow) {
        QColor glow = _colour;
        glow.setAlphaF(0.3);
        painter.setBrush(glow);
        painter.drawEllipse(QRectF(rect()));
    }
    // With the glow, a diameter of 10 gives a side of 16 and an inset of 3; without it the inset
    // is 0.
    const qreal inset = (width() - _diameter) / 2.0;
    painter.setBrush(_colour);
    painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

} // namespace tessivane
