#include "theme/BrandMark.h"

#include "theme/WorkstationTheme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tessivane {

BrandMark::BrandMark(int size, QWidget* parent)
    : QWidget(parent) {
    setFixedSize(size, size);
}

void BrandMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QLinearGradient gradient(area.topLeft(), area.topRight());
    gradient.setColorAt(0, colors::brandStart);
    gradient.setColorAt(1, colors::brandEnd);
    QPainterPath square;
    square.addRoundedRect(area, area.width() * 0.25, area.width() * 0.25);
    painter.fillPath(square, gradient);

    // Storefront: an awning over a shop body with a door.
    const qreal u = area.width() / 10.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(2.5 * u, 2.6 * u, 5 * u, 1.4 * u), 0.4 * u, 0.4 * u);
    painter.drawRect(QRectF(3 * u, 4.3 * u, 4 * u, 3.2 * u));
    painter.setBrush(colors::brandEnd);
    painter.drawRect(QRectF(4.4 * u, 5.4 * u, 1.2 * u, 2.1 * u));
}

} // namespace tessivane
