#pragma once

#include <QColor>
#include <QCoroTask>
#include <QString>

class QWidget;

namespace tessivane {

// A question or notice in a popup: the title row with its symbol, the message, optional fields
// under it and the buttons. Without `cancel` it is a notice with one button.
struct ConfirmDialog {
    QString icon;
    QColor iconColour;
    QString title;
    QString message;
    // Fields shown under the message (the popup takes ownership); none when null.
    QWidget* extra = nullptr;
    QString cancel = {};
    QString ok = {};
    int maxWidth = 460;
};

// True only for the confirming button; any other way of closing is false. Enter presses the
// confirming button, which holds the focus when the popup opens.
QCoro::Task<bool> showConfirmDialog(QWidget* context, ConfirmDialog dialog);

} // namespace tessivane
