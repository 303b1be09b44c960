/*
 * Wraps a check box so that a click asks for a change without making it. The owner answers
 * changeRequested by calling setValue; until then the old value stays visible.
 */
#include "features/workstation/widgets/MediaCheck.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace tessivane {

MediaCheck::MediaCheck(bool changeable, bool required, QWidget* parent)
    : QWidget(parent)
    , _box(new QCheckBox())
    , _star(new QLabel(QStringLiteral("*"))) {
    _box->setEnabled(changeable);
    // Reached with Tab alone, so a click leaves the keyboard focus where it was.
    _box->setFocusPolicy(Qt::TabFocus);
    _box->setProperty("role", "mediaCheck");
    _star->setObjectName(QStringLiteral("mediaCheckStar"));
    _star->setVisible(required);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(_box);
    row->addWidget(_star);
    // `clicked` comes from the user and not from setChecked. An empty box clicked arrives as true,
    // is put back to false, and changeRequested(true) goes out.
    connect(_box, &QCheckBox::clicked, this, [this](bool checked) {
        // The value follows the workstation, not the click.
        const QSignalBlocker quiet(_box);
        _box->setChecked(!checked);
        emit changeRequested(checked);
    });
}

void MediaCheck::setLabel(const QString& label) {
    _box->setText(label);
}

void MediaCheck::setValue(bool value) {
    const QSignalBlocker quiet(_box);
    _box->setChecked(value);
}

bool MediaCheck::value() const {
    return _box->isChecked();
}

} // namespace tessivane
