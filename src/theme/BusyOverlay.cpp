/*
 * Covers the parent with a child widget that is fitted when shown and again whenever the parent
 * resizes, which it learns through an event filter. The parent must not be null.
 */
#include "theme/BusyOverlay.h"

#include "theme/Spinner.h"

#include <QEvent>
#include <QPainter>

namespace tessivane {

BusyOverlay::BusyOverlay(QWidget* parent)
    : QWidget(parent)
    , _ring(new Spinner(36, 4, this)) {
    setObjectName(QStringLiteral("busyOverlay"));
    parent->installEventFilter(this);
    hide();
}

void BusyOverlay::setBusy(bool busy) {
    if (busy) {
        _fit();
        show();
        // Siblings created after the overlay would otherwise lie above it.
        raise();
    } else {
        hide();
    }
}

void BusyOverlay::_fit() {
    setGeometry(parentWidget()->rect());
    _ring->move((width() - _ring->width()) / 2, (height() - _ring->height()) / 2);
}

bool BusyOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        _fit();
    }
    // The event is passed on, so the parent still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void BusyOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255, 51));
}

} // namespace tessivane
