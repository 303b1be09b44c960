#pragma once

#include <QCoroTask>

class QWidget;

namespace tessivane {

class Registry;

// The start-up prompt after each sign-in: asks the vendor cloud for an update, starts its
// prefetch when automatic downloads are on (or the update is forced) and, while `context` is
// still shown, offers it in the update dialog. Never fails; nothing is shown when there is
// nothing to offer or the check failed.
QCoro::Task<> maybePromptAppUpdate(QWidget* context, Registry& registry);

} // namespace tessivane
