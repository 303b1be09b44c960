#pragma once

#include "controllers/shared/EditConflictQuestion.h"

#include <QCoroTask>

class QWidget;

namespace tessivane {

// Asks over `context`'s window what becomes of an edit another desk overtook: "Keep mine",
// "Take theirs", or "See both", which shows the fields they disagree on side by side before
// either is chosen. No button holds the focus, so a scan's Return chooses nothing; closing the
// popup any other way is `leave`.
QCoro::Task<EditConflictAnswer> askEditConflict(QWidget* context, EditConflictQuestion question);

// A controller's asker that shows the question over `screen` while it exists (`leave` after).
EditConflictAsker editConflictAskerOver(QWidget* screen);

} // namespace tessivane
