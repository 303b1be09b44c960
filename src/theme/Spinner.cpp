/*
 * Draws a three-quarter ring and turns it by advancing one angle on a timer that the show and hide
 * events start and stop.
 */
#include "theme/Spinner.h"

#include "theme/WorkstationTheme.h"

#include <QPainter>
#include <QTimer>

namespace tessivane {

namespace {

constexpr int kFrameMs = 16;
// At 6 degrees per 16 ms tick, a full turn takes 60 ticks, a little under a second.
constexpr int kStepDegrees = 6;

} // namespace

Spinner::Spinner(int diameter, qreal stroke, QWidget* parent)
    : QWidget(parent)
    , _timer(new QTimer(this))
    , _stroke(stroke) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _timer->setInterval(kFrameMs);
    connect(_timer, &QTimer::timeout, this, [this] {
        _angle = (_angle + kStepDegrees) % 360;
        update();
    });
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _timer->start();
}

void Spinner::hideEvent(QHideEvent* event) {
    _timer->stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen straddles its path, so the ring runs half a stroke inside the widget; otherwise its
    // outer edge would be clipped.
    const qreal inset = _stroke / 2.0;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPen pen(colors::primary, _stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // drawArc counts in sixteenths of a degree, counter-clockwise; the negated start makes the
    // ring turn clockwise.
    painter.drawArc(ring, -_angle * 16, 270 * 16);
}

} // namespace tessivane
