/*
 * Wraps a widget in a scroll area and switches off the ground of the area, the viewport and the
 * content.
 */
#include "theme/TransparentScroll.h"

#include <QScrollArea>

namespace tessivane {

QScrollArea* makeTransparentScroll(QWidget* content) {
    auto* scroll = new QScrollArea();
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget turns this property on for the content, so it has to be cleared afterwards.
    content->setAutoFillBackground(false);
    return scroll;
}

} // namespace tessivane
