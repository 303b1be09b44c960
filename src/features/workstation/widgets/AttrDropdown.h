#pragma once

#include <QComboBox>

namespace tessivane {

// A single choice among an option list: first the empty entry (shown as its own label), then
// the options in order, then the current value when it is not among them. Choosing an entry
// emits the value it stands for: its text ("" for the empty entry), or the value it was
// added with (the store list adds store ids). A click does not give it the keyboard (Tab
// does), so typing never picks an entry of a list the operator did not open.
class AttrDropdown : public QComboBox {
    Q_OBJECT
public:
    explicit AttrDropdown(QWidget* parent = nullptr);

    void setChoices(const QString& current, const QString& emptyLabel, const QStringList& options);

    void hidePopup() override;

signals:
    void chosen(const QString& text);
    // The list closed, chosen from or not.
    void popupClosed();

protected:
    // The wheel scrolls the page unless the list has the focus, so scrolling past never
    // changes a value.
    void wheelEvent(QWheelEvent* event) override;

private:
    // The entries' texts as listed, the empty label first.
    QStringList _entries;
};

} // namespace tessivane
