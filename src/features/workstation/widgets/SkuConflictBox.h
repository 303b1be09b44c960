#pragma once

#include "controllers/workstation/SkuConflicts.h"
#include "core/L10n.h"

#include <QFrame>

class QLabel;
class QRadioButton;

namespace tessivane {

// The amber box under the SKU while a typed SKU belongs to a stored product: the question and
// the choice between updating that product and saving a copy under a new SKU.
class SkuConflictBox : public QFrame {
    Q_OBJECT
public:
    explicit SkuConflictBox(QWidget* parent = nullptr);

    void setAction(SkuExistAction action);
    void relabel(const L10n& l10n);

signals:
    void actionChosen(tessivane::SkuExistAction action);

private:
    QLabel* _prompt;
    QRadioButton* _update;
    QRadioButton* _copy;
};

} // namespace tessivane
