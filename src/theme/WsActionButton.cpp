/*
 * Draws a button by hand, with a gradient body, an optional outline, an icon and a bold label, and
 * sizes it to its content. QAbstractButton keeps the text, icon, font and pressed state; the class
 * adds the tone, the compact size and whether there is an action. The base class's clicked signal
 * passes a check made in the constructor and goes on as tapped only when there is an action.
 */
#include "theme/WsActionButton.h"

#include "theme/Icons.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tessivane {

namespace {

struct ToneColors {
    QColor from;
    QColor to;
    QColor text;
    // Left invalid by the tones without an outline; paintEvent tests for that.
    QColor border;
};

ToneColors colorsOf(WsActionTone tone) {
    switch (tone) {
    case WsActionTone::green:
        return {QColor(0x4C, 0xAF, 0x50), QColor(0x45, 0xA0, 0x49), Qt::white, {}};
    case WsActionTone::orange:
        return {QColor(0xFF, 0x98, 0x00), QColor(0xF5, 0x7C, 0x00), Qt::white, {}};
    case WsActionTone::red:
        return {QColor(0xF4, 0x43, 0x36), QColor(0xD3, 0x2F, 0x2F), Qt::white, {}};
    case WsActionTone::ghost:
        return {Qt::white, QColor(0xF1, 0xF3, 0xF5), QColor(0x2C, 0x3E, 0x50),
                QColor(0xE0, 0xE0, 0xE0)};
    // Blue shares the return after the switch, which also gives a value outside the enum a usable
    // set of colours. Without a default case, compilers can warn when a new tone isn't handled.
    case WsActionTone::blue:
        break;
    }
    return {QColor(0x21, 0x96, 0xF3), QColor(0x19, 0x76, 0xD2), Qt::white, {}};
}

} // namespace

WsActionButton::WsActionButton(const QString& label, WsActionTone tone, const QString& iconName,
                               bool compact, QWidget* parent)
    : QAbstractButton(parent)
    , _tone(tone)
    , _compact(compact) {
    setText(label);
    setLook(tone, iconName);
    setIconSize(QSize(16, 16));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it; a click leaves the keyboard where it was (a scanner types there).
    setFocusPolicy(Qt::TabFocus);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(compact ? 12 : 13);
    setFont(f);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_hasAction) {
            emit tapped();
        }
    });
}

void WsActionButton::setLook(WsActionTone tone, const QString& iconName) {
    _tone = tone;
    // The icon is coloured here and not while painting, so a change of tone has to come with its
    // icon.
    setIcon(iconName.isEmpty() ? QIcon() : themedIcon(iconName, colorsOf(tone).text));
    update();
}

void WsActionButton::setLabel(const QString& label) {
    setText(label);
    // The new text changes the size hint, and this makes the surrounding layout ask for it again.
    updateGeometry();
    update();
}

void WsActionButton::setHasAction(bool hasAction) {
    _hasAction = hasAction;
}

int WsActionButton::contentWidth() const {
    int width = QFontMetrics(font()).horizontalAdvance(text());
    if (!icon().isNull()) {
        // The gap of 6 must match the one in paintEvent, or the content is drawn off centre.
        width += iconSize().width() + 6;
    }
    return width;
}

QSize WsActionButton::sizeHint() const {
    const int padX = _compact ? 10 : 14;
    const int padY = _compact ? 8 : 10;
    // A label 80 px wide with an icon makes 80 + 16 + 6 = 102, so the button asks for 130 px, or
    // 122 when compact.
    return {contentWidth() + 2 * padX, QFontMetrics(font()).height() + 2 * padY};
}

void WsActionButton::paintEvent(QPaintEvent*) {
    const ToneColors c = colorsOf(_tone);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A button switched off (a workflow step not available now) is drawn faded.
    if (!isEnabled()) {
        painter.setOpacity(0.45);
    }
    // Half a pixel inwards puts the 1 px outline on whole pixels, so it stays sharp and isn't cut
    // off.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(area, 8, 8);
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    // While pressed, both ends take the second colour and the gradient turns flat.
    gradient.setColorAt(0, isDown() && _hasAction ? c.to : c.from);
    gradient.setColorAt(1, c.to);
    painter.fillPath(shape, gradient);
    if (c.border.isValid()) {
        painter.setPen(QPen(c.border, 1));
        painter.drawPath(shape);
    }
    // Icon and label are centred as one block: in a 130 px button with 102 px of content the icon
    // starts at 14 and the label at 36.
    int x = (width() - contentWidth()) / 2;
    if (!icon().isNull()) {
        icon().paint(&painter, QRect(QPoint(x, (height() - iconSize().height()) / 2), iconSize()));
        x += iconSize().width() + 6;
    }
    painter.setPen(c.text);
    painter.setFont(font());
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace tessivane
