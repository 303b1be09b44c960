/*
 * Waits for the start-up offer, then opens the update dialog if there is one and its widget is
 * still on screen.
 */
#include "features/update/UpdatePrompt.h"

#include "controllers/update/UpdateDialogController.h"
#include "features/update/UpdateDialog.h"

#include <QPointer>
#include <QWidget>

namespace tessivane {

QCoro::Task<> maybePromptAppUpdate(QWidget* context, Registry& registry) {
    // `context` may be destroyed during the wait; the QPointer then reads null.
    const QPointer<QWidget> view(context);
    auto offering = UpdateDialogController::startupOffer(registry);
    const std::optional<AppUpdateInfo> info = co_await offering;
    if (!info || !view || !view->isVisible()) {
        co_return;
    }
    auto showing = showAppUpdateDialog(view, registry, *info);
    co_await showing;
}

} // namespace tessivane
