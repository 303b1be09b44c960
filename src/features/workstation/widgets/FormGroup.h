#pragma once

#include <QWidget>

class QLabel;

namespace tessivane {

// One row of the product form: a label column 132 pixels wide (the label, a red "*" when
// required, then ":") and the row's control taking the rest.
class FormGroup : public QWidget {
    Q_OBJECT
public:
    FormGroup(QWidget* child, bool required, QWidget* parent = nullptr);

    // An empty label leaves the column blank (status lines under a field).
    void setLabel(const QString& label);
    QString labelText() const;

private:
    QLabel* _label;
    bool _required;
};

} // namespace tessivane
