/*
 * Attaches a drop shadow as the widget's graphics effect. The widget owns it, and a later call
 * replaces and deletes the earlier effect.
 */
#include "theme/CardShadow.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

namespace tessivane {

void applyCardShadow(QWidget* card, int blur, int offsetY, int alpha) {
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(blur);
    shadow->setOffset(0, offsetY);
    shadow->setColor(QColor(0, 0, 0, alpha));
    card->setGraphicsEffect(shadow);
}

} // namespace tessivane
