/*
 * Keeps a combo box in step with a value held elsewhere: `setChoices` fills and selects without
 * emitting, and an operator's pick leaves through `chosen` with the entry's data rather than its
 * text.
 */
#include "features/workstation/widgets/AttrDropdown.h"

#include <QSignalBlocker>
#include <QWheelEvent>

namespace tessivane {

AttrDropdown::AttrDropdown(QWidget* parent)
    : QComboBox(parent) {
    setMaxVisibleItems(16);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QComboBox::activated, this,
            [this](int index) { emit chosen(itemData(index).toString()); });
}

void AttrDropdown::hidePopup() {
    QComboBox::hidePopup();
    emit popupClosed();
}

void AttrDropdown::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void AttrDropdown::setChoices(const QString& current, const QString& emptyLabel,
                              const QStringList& options) {
    const QSignalBlocker quiet(this);
    QStringList entries{emptyLabel};
    entries += options;
    // A value missing from the options stays selectable: options A and B with current C list the
    // empty label, A, B, C.
    if (!current.isEmpty() && !options.contains(current)) {
        entries.append(current);
    }
    if (entries != _entries) {
        _entries = entries;
        clear();
        addItem(emptyLabel, QString());
        for (qsizetype i = 1; i < entries.size(); ++i) {
            addItem(entries[i], entries[i]);
        }
    }
    // `findData` gives -1 when nothing matches; the empty entry at 0 is then selected.
    setCurrentIndex(std::max(0, findData(current)));
}

} // namespace tessivane
