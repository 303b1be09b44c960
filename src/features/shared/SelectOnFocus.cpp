/*
 * Watches a line edit's focus events and, after a click or Tab, selects the text on a later pass
 * of the event loop while the event itself goes on as usual.
 */
#include "features/shared/SelectOnFocus.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace tessivane {

SelectOnFocus::SelectOnFocus(QLineEdit* field)
    : QObject(field) {
    field->installEventFilter(this);
}

void SelectOnFocus::install(QLineEdit* field) {
    // The field becomes the parent and deletes the filter with itself.
    new SelectOnFocus(field);
}

bool SelectOnFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
            reason == Qt::BacktabFocusReason) {
            // After the click that gave the focus has placed the cursor.
            const QPointer<QLineEdit> field(static_cast<QLineEdit*>(watched));
            QTimer::singleShot(0, this, [field] {
                // The focus may have moved on before the timer fires.
                if (field && field->hasFocus()) {
                    field->selectAll();
                }
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tessivane
