/*
 * Lays out a brand list above a hidden line for typing a new brand, and reports the typed name
 * through `brandConfirmed`. The buttons have no text until `relabel` is called. Confirming only
 * emits; the line stays open with its text until `closeEditor` runs, from the cancel button or
 * from the owner once it has dealt with the name.
 */
#include "features/workstation/widgets/BrandRow.h"

#include "features/workstation/widgets/AttrDropdown.h"
#include "theme/WsActionButton.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tessivane {

BrandRow::BrandRow(QWidget* parent)
    : QWidget(parent)
    , _brand(new AttrDropdown())
    , _add(new WsActionButton(QString(), WsActionTone::blue, QString(), true))
    , _editor(new QWidget())
    , _newBrand(new QLineEdit())
    , _confirm(new WsActionButton(QString(), WsActionTone::green, QString(), true))
    , _cancel(new WsActionButton(QString(), WsActionTone::ghost, QString(), true)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* line = new QHBoxLayout();
    _brand->setObjectName(QStringLiteral("brandChoice"));
    line->addWidget(_brand, 1);
    line->addWidget(_add);
    column->addLayout(line);

    auto* editor = new QHBoxLayout(_editor);
    editor->setContentsMargins(0, 0, 0, 0);
    _newBrand->setObjectName(QStringLiteral("newBrandField"));
    editor->addWidget(_newBrand, 1);
    editor->addWidget(_confirm);
    editor->addWidget(_cancel);
    column->addWidget(_editor);
    _editor->hide();
    for (WsActionButton* button : {_add, _confirm, _cancel}) {
        button->setHasAction(true);
    }

    connect(_add, &WsActionButton::tapped, this, [this] {
        // `isHidden` reads the line's own flag, so the toggle works even while a parent is not
        // shown; the focus moves only when the line is really on screen.
        _editor->setVisible(_editor->isHidden());
        if (_editor->isVisible()) {
            _newBrand->setFocus();
        }
    });
    connect(_cancel, &WsActionButton::tapped, this, &BrandRow::closeEditor);
    // Shared by the confirm button and the Enter key. The text goes out untrimmed and may be
    // empty, so the receiver has to judge it.
    const auto confirm = [this] { emit brandConfirmed(_newBrand->text()); };
    connect(_confirm, &WsActionButton::tapped, this, confirm);
    connect(_newBrand, &QLineEdit::returnPressed, this, confirm);
}

void BrandRow::closeEditor() {
    // Cleared before hiding so that the next opening starts with an empty field.
    _newBrand->clear();
    _editor->hide();
}

void BrandRow::relabel(const L10n& l10n) {
    _add->setLabel(l10n.t(QStringLiteral("ws.brand_add")));
    _newBrand->setPlaceholderText(l10n.t(QStringLiteral("ws.brand_new_ph")));
    _confirm->setLabel(l10n.t(QStringLiteral("ws.brand_confirm")));
    _cancel->setLabel(l10n.t(QStringLiteral("ws.brand_cancel")));
}

} // namespace tessivane
