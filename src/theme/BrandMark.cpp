/*
 * Paints the brand square with all measures derived from the widget's fixed size, so the
 * proportions hold at any size.
 */
#include "theme/BrandMark.h"

#include "theme/Icons.h"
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

    // At size 40 the corner radius is 10 and the symbol 24, placed at 20 - 12 = 8 from the left
    // and top.
    const int symbol = qRound(area.width() * 0.6);
    const QPointF corner = area.center() - QPointF(symbol, symbol) / 2;
    // Rendered for this screen's pixel ratio to stay sharp.
    painter.drawPixmap(corner, iconPixmap(QStringLiteral("storefront"), Qt::white, symbol,
                                          devicePixelRatioF(), true));
}

} // namespace tessivane
