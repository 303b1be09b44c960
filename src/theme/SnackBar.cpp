/*
 * Shows a short message near the bottom of the anchor's window and removes it after a fixed time.
 * The bar is a child of that window and is placed once; without an anchor nothing is shown.
 */
#include "theme/SnackBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace tessivane {

namespace {

constexpr int kShownMs = 4000;

} // namespace

void showSnackBar(QWidget* anchor, const QString& text, bool error) {
    QWidget* window = anchor != nullptr ? anchor->window() : nullptr;
    if (window == nullptr) {
        return;
    }
    auto* bar = new QFrame(window);
    bar->setObjectName(QStringLiteral("wsSnackBar"));
    bar->setProperty("tone", error ? "error" : "normal");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 12);
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    row->addWidget(label);
    bar->adjustSize();
    // Leaves 24 pixels on each side: in a window 800 wide the bar gets at most 752.
    const int width = qMin(bar->sizeHint().width(), window->width() - 48);
    bar->setGeometry((window->width() - width) / 2,
                     window->height() - bar->sizeHint().height() - 24, width,
                     bar->sizeHint().height());
    bar->show();
    bar->raise();
    // If the window destroys the bar sooner, the timer does nothing.
    QTimer::singleShot(kShownMs, bar, &QObject::deleteLater);
}

} // namespace tessivane
