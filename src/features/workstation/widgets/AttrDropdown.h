#pragma once

#include <QComboBox>

namespace tessivane {

// A single choice among an option list: first the empty entry (shown as its own label), then
// the options in order, then the current value when it is not among them. Choosing an entry
// emits its text ("" for the empty entry).
class AttrDropdown : public QComboBox {
    Q_OBJECT
public:
    explicit AttrDropdown(QWidget* parent = nullptr);

    void setChoices(const QString& current, const QString& emptyLabel, const QStringList& options);

signals:
    void chosen(const QString& text);

private:
    // The entries' texts as listed, the empty label first.
    QStringList _entries;
};

} // namespace tessivane
