#pragma once

#include "core/L10n.h"

#include <QWidget>

class QLineEdit;

namespace tessivane {

class AttrDropdown;
class WsActionButton;

// The brand drop-down with its "add" button, which opens a line for a brand of the operator's
// own with confirm and cancel.
class BrandRow : public QWidget {
    Q_OBJECT
public:
    explicit BrandRow(QWidget* parent = nullptr);

    AttrDropdown* dropdown() const { return _brand; }
    // Empties and closes the line for a new brand.
    void closeEditor();
    void relabel(const L10n& l10n);

signals:
    // The operator confirmed the text of the line (as typed).
    void brandConfirmed(const QString& name);

private:
    AttrDropdown* _brand;
    WsActionButton* _add;
    QWidget* _editor;
    QLineEdit* _newBrand;
    WsActionButton* _confirm;
    WsActionButton* _cancel;
};

} // namespace tessivane
