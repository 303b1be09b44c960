#pragma once

#include <QCoroTask>

class QWidget;

namespace tessivane {

class Registry;

// Offers an available update once after sign-in. The update check and its dialog arrive with
// the update work; until then there is nothing to offer and this completes at once.
QCoro::Task<> maybePromptAppUpdate(QWidget* context, Registry& registry);

} // namespace tessivane
