/*
 * Fills itself with a diagonal gradient and holds the current page in a layout without margins, so
 * the page covers the whole area.
 */
#include "theme/WorkstationBackdrop.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace tessivane {

WorkstationBackdrop::WorkstationBackdrop(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void WorkstationBackdrop::setPage(QWidget* page) {
    if (_page != nullptr) {
        // Deletion waits for the event loop, so a page can ask for its own replacement from one of
        // its signal handlers.
        _page->deleteLater();
    }
    _page = page;
    if (_page != nullptr) {
        _page->setAttribute(Qt::WA_TranslucentBackground);
        // Adding the page to the layout makes the backdrop its parent.
        layout()->addWidget(_page);
    }
}

void WorkstationBackdrop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, QColor(0x66, 0x7E, 0xEA));
    gradient.setColorAt(1, QColor(0x76, 0x4B, 0xA2));
    painter.fillRect(rect(), gradient);
}

} // namespace tessivane
