/*
 * Paints a rail button by hand, an icon above a label, with colours and weight taken from the
 * selected flag, which setSelected changes and a click does not.
 */
#include "features/shell/RailNavItem.h"

#include "theme/Icons.h"
#include "theme/WorkstationTheme.h"

#include <QPainter>

namespace tessivane {

RailNavItem::RailNavItem(const QString& icon, QWidget* parent)
    : QAbstractButton(parent)
    , _icon(icon) {
    setCursor(Qt::PointingHandCursor);
}

void RailNavItem::setSelected(bool selected) {
    _selected = selected;
    update();
}

QSize RailNavItem::sizeHint() const {
    // The icon box ends at y = 2 + 38 = 40 and the label starts at 42, which leaves it 28 px of
    // the height of 70.
    return {76, 70};
}

void RailNavItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = _selected ? colors::selected : colors::muted;
    const QRectF iconBox((width() - 38) / 2.0, 2, 38, 38);
    if (_selected) {
        QColor background = colors::primary;
        background.setAlphaF(0.2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawRoundedRect(iconBox, 10, 10);
    }
    // Centres the 22 px symbol in the 38 px box, 8 px from each edge.
    const QRectF symbol(iconBox.center() - QPointF(11, 11), QSizeF(22, 22));
    painter.drawPixmap(symbol.topLeft(),
                       iconPixmap(_icon, tint, 22, devicePixelRatioF(), _selected));
    painter.setPen(tint);

    QFont labelFont = font();
    labelFont.setPixelSize(11);
    labelFont.setWeight(_selected ? QFont::Bold : QFont::Medium);
    painter.setFont(labelFont);
    const QRectF labelBox(0, iconBox.bottom() + 2, width(), height() - iconBox.bottom() - 2);
    // The label may wrap, so it is shortened to the length of two lines, 152 px at a width of 76;
    // a limit of one width would lose the second line.
    const QString label =
        painter.fontMetrics().elidedText(text(), Qt::ElideRight, static_cast<int>(2 * width()));
    painter.drawText(labelBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, label);
}

} // namespace tessivane
