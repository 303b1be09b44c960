#include "features/update/UpdatePrompt.h"

namespace tessivane {

QCoro::Task<> maybePromptAppUpdate(QWidget*, Registry&) {
    co_return;
}

} // namespace tessivane
