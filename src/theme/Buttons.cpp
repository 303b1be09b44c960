/*
 * Builds buttons that carry a dynamic property and an object name by which a style sheet can
 * select them. They have no parent yet, so the caller owns them until a layout or parent takes
 * them.
 */
#include "theme/Buttons.h"

#include "theme/Icons.h"

#include <QPushButton>
#include <QToolButton>

namespace tessivane {

QToolButton* makeIconButton(const QString& icon, const QColor& colour, const QString& objectName,
                            int iconSize) {
    auto* button = new QToolButton();
    button->setObjectName(objectName);
    button->setProperty("role", "iconButton");
    button->setIcon(themedIcon(icon, colour));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* makeToneButton(const char* tone, const QString& objectName, const QString& text) {
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    // Set at creation, because Qt does not restyle a widget when a dynamic property changes later.
    button->setProperty("tone", tone);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace tessivane
