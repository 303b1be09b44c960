/*
 * Keeps the full text apart from QLabel's own, which holds the cut form, and cuts again on new
 * text, resize or font change. A direct setText() is lost at the next cut.
 */
#include "theme/ElidedLabel.h"

#include <QEvent>

namespace tessivane {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
    , _full(text) {
    setTextFormat(Qt::PlainText);
    // Otherwise the shown text's width would influence the layout.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _elide();
}

void ElidedLabel::setFullText(const QString& text) {
    _full = text;
    _elide();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    _elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        _elide();
    }
}

void ElidedLabel::_elide() {
    const QString shown =
        fontMetrics().elidedText(_full, Qt::ElideRight, qMax(0, contentsRect().width()));
    // Setting the text can cause another layout pass, so unchanged text is skipped.
    if (text() != shown) {
        setText(shown);
    }
}

} // namespace tessivane
