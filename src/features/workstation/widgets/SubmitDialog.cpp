/*
 * Turns the kind of a submit dialog into an icon and a colour, and passes these with the dialog's
 * texts to showConfirmDialog, whose answer becomes the result.
 */
#include "features/workstation/widgets/SubmitDialog.h"

#include "theme/ConfirmDialog.h"
#include "theme/WorkstationTheme.h"

namespace tessivane {

namespace {

std::pair<QString, QColor> iconOf(WorkstationDialog::Kind kind) {
    switch (kind) {
    case WorkstationDialog::Kind::warning:
        return {QStringLiteral("warning"), colors::secondary};
    case WorkstationDialog::Kind::summary:
        return {QStringLiteral("check_circle"), colors::primary};
    case WorkstationDialog::Kind::validation:
        break;
    }
    // Validation leaves the switch through its break and ends here, as would a value outside the
    // three cases, so each path returns a pair.
    return {QStringLiteral("error"), colors::error};
}

} // namespace

QCoro::Task<bool> showSubmitDialog(QWidget* context, WorkstationDialog dialog) {
    const auto [icon, colour] = iconOf(dialog.kind);
    auto asking = showConfirmDialog(context, {.icon = icon,
                                              .iconColour = colour,
                                              .title = dialog.title,
                                              .message = dialog.message,
                                              .cancel = dialog.cancel,
                                              .ok = dialog.ok});
    // The dialog came in by value, so its texts stay in the coroutine's frame until the answer
    // arrives.
    co_return co_await asking;
}

} // namespace tessivane
