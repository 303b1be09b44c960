/*
 * Puts a fixed-width label beside a form control, so that the controls of stacked rows line up.
 * The label is built as rich text to colour the required mark.
 */
#include "features/workstation/widgets/FormGroup.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tessivane {

namespace {

constexpr int kLabelWidth = 132;

} // namespace

FormGroup::FormGroup(QWidget* child, bool required, QWidget* parent)
    : QWidget(parent)
    , _label(new QLabel())
    , _required(required) {
    _label->setFixedWidth(kLabelWidth);
    _label->setWordWrap(true);
    _label->setTextFormat(Qt::RichText);
    _label->setProperty("role", "formLabel");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(_label, 0, Qt::AlignTop);
    row->addWidget(child, 1);
}

void FormGroup::setLabel(const QString& label) {
    // Returns before the mark and colon are added, so a blank row shows neither, even when
    // required.
    if (label.isEmpty()) {
        _label->clear();
        return;
    }
    _label->setText(
        label.toHtmlEscaped() +
        (_required ? QStringLiteral("<span style=\"color:#F44336\">*</span>") : QString()) +
        QStringLiteral(":"));
}

QString FormGroup::labelText() const {
    // Gives the text as set, with escapes, mark and colon, not the plain label passed in.
    return _label->text();
}

} // namespace tessivane
