#pragma once

#include "controllers/workstation/WorkstationController.h"

#include <QCoroTask>

class QWidget;

namespace tessivane {

// Shows a question or notice of the submit flow over `context`'s window: the title row with
// an orange warning sign, a check mark or a red error sign, the message and its buttons.
// True only for the confirming button; any other way of closing is false.
QCoro::Task<bool> showSubmitDialog(QWidget* context, WorkstationDialog dialog);

} // namespace tessivane
