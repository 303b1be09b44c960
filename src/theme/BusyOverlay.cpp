#include "theme/BusyOverlay.h"

#include "theme/WorkstationTheme.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

namespace tessivane {

namespace {

constexpr int kRing = 36;
constexpr int kFrameMs = 16;
constexpr int kStepDegrees = 6;

} // namespace

BusyOverlay::BusyOverlay(QWidget* parent)
    : QWidget(parent)
    , _timer(new QTimer(this)) {
    setObjectName(QStringLiteral("busyOverlay"));
    _timer->setInterval(kFrameMs);
    connect(_timer, &QTimer::timeout, this, [this] {
        _angle = (_angle + kStepDegrees) % 360;
        update();
    });
    parent->installEventFilter(this);
    hide();
}

void BusyOverlay::setBusy(bool busy) {
    if (busy) {
        setGeometry(parentWidget()->rect());
        show();
        raise();
        _timer->start();
    } else {
        _timer->stop();
        hide();
    }
}

bool BusyOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void BusyOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(255, 255, 255, 51));
    const QRectF ring(width() / 2.0 - kRing / 2.0, height() / 2.0 - kRing / 2.0, kRing, kRing);
    QPen pen(colors::primary, 4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawArc(ring, -_angle * 16, 270 * 16);
}

} // namespace tessivane
