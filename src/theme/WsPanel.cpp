/*
 * Stacks a title row, a divider, the body and an optional footer in one column. Adding the given
 * widgets to the layouts makes them children of the panel. The object names wsPanel and wsDivider
 * connect the parts to their rules in the style sheet.
 */
#include "theme/WsPanel.h"

#include "theme/CardShadow.h"
#include "theme/ElidedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tessivane {

WsPanel::WsPanel(const QString& title, QWidget* body, QWidget* trailing, QWidget* footer,
                 bool expand, QWidget* parent)
    : QFrame(parent)
    , _title(new ElidedLabel(title)) {
    setObjectName(QStringLiteral("wsPanel"));
    applyCardShadow(this, 18, 4, 40);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);

    QFont titleFont = _title->font();
    titleFont.setPixelSize(15);
    titleFont.setBold(true);
    _title->setFont(titleFont);
    _title->setObjectName(QStringLiteral("panelTitle"));
    auto* header = new QHBoxLayout();
    header->addWidget(_title, 1);
    if (trailing != nullptr) {
        // The stretch factors favour the controls over the title two to one, and the controls sit
        // at the right end of their share.
        header->addWidget(trailing, 2, Qt::AlignRight);
    }
    column->addLayout(header);

    auto* divider = new QFrame();
    divider->setObjectName(QStringLiteral("wsDivider"));
    column->addWidget(divider);
    column->addWidget(body, expand ? 1 : 0);
    if (footer != nullptr) {
        column->addWidget(footer);
    }
    // Without expand, Maximum keeps the card from growing past its size hint. With it the card may
    // grow, and the body's stretch of 1 takes up the extra height.
    setSizePolicy(QSizePolicy::Preferred, expand ? QSizePolicy::Expanding : QSizePolicy::Maximum);
}

void WsPanel::setTitle(const QString& title) {
    _title->setFullText(title);
}

} // namespace tessivane
