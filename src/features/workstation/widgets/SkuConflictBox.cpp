/*
 * Offers two mutually exclusive choices and reports the operator's pick through actionChosen. The
 * texts stay empty until relabel is called, and neither choice is checked until setAction or a
 * click.
 */
#include "features/workstation/widgets/SkuConflictBox.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tessivane {

SkuConflictBox::SkuConflictBox(QWidget* parent)
    : QFrame(parent)
    , _prompt(new QLabel())
    , _update(new QRadioButton())
    , _copy(new QRadioButton()) {
    setObjectName(QStringLiteral("skuConflictBox"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    _prompt->setWordWrap(true);
    auto* choice = new QButtonGroup(this);
    choice->addButton(_update);
    choice->addButton(_copy);
    for (QRadioButton* button : {_update, _copy}) {
        // Tab can reach the buttons, but a mouse click leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
    }
    column->addWidget(_prompt);
    column->addWidget(_update);
    column->addWidget(_copy);
    // clicked, unlike toggled, is not emitted by setChecked, so setAction never echoes back as a
    // choice.
    connect(_update, &QRadioButton::clicked, this,
            [this] { emit actionChosen(SkuExistAction::update); });
    connect(_copy, &QRadioButton::clicked, this,
            [this] { emit actionChosen(SkuExistAction::copy); });
}

void SkuConflictBox::setAction(SkuExistAction action) {
    // An exclusive group ignores unchecking its checked button; checking the other one is what
    // clears it.
    _update->setChecked(action == SkuExistAction::update);
    _copy->setChecked(action == SkuExistAction::copy);
}

void SkuConflictBox::relabel(const L10n& l10n) {
    _prompt->setText(l10n.t(QStringLiteral("ws.sku_exist_prompt")));
    _update->setText(l10n.t(QStringLiteral("ws.sku_action_update")));
    _copy->setText(l10n.t(QStringLiteral("ws.sku_action_copy")));
}

} // namespace tessivane
