/*
 * Builds the dialog's content, shows it in a popup and suspends until the popup finishes. The
 * buttons close the popup with a bool, which comes back as an optional QVariant and is reduced to
 * the result.
 */
#include "theme/ConfirmDialog.h"

#include "theme/Buttons.h"
#include "theme/WsPopup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tessivane {

namespace {

QPushButton* button(const QString& text, const char* tone, const QString& objectName) {
    QPushButton* pushButton = makeToneButton(tone, objectName, text);
    pushButton->setMinimumWidth(96);
    // Enter presses the button that holds the focus.
    pushButton->setAutoDefault(true);
    return pushButton;
}

} // namespace

// The dialog is taken by value so that it lives in the coroutine's frame and outlasts the caller's
// own copy while this is suspended.
QCoro::Task<bool> showConfirmDialog(QWidget* context, ConfirmDialog dialog) {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("confirmDialog"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(14);
    column->addWidget(wsPopupTitle(dialog.icon, dialog.title, dialog.iconColour));
    auto* message = new QLabel(dialog.message);
    message->setObjectName(QStringLiteral("confirmDialogMessage"));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(message);
    if (dialog.extra != nullptr) {
        column->addWidget(dialog.extra);
    }
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    // Becomes null when the content is destroyed, so a late call of closeWith does nothing.
    QPointer<QWidget> guard(content);
    const auto closeWith = [guard](bool answer) {
        if (guard) {
            // The popup is looked up at the click, because it does not exist yet when the buttons
            // are connected.
            if (WsPopup* popup = WsPopup::of(guard)) {
                popup->closeWith(answer);
            }
        }
    };
    if (!dialog.cancel.isEmpty()) {
        QPushButton* cancel =
            button(dialog.cancel, "outlined", QStringLiteral("confirmDialogCancel"));
        QObject::connect(cancel, &QPushButton::clicked, content, [closeWith] { closeWith(false); });
        buttons->addWidget(cancel);
    }
    QPushButton* ok = button(dialog.ok, "filled", QStringLiteral("confirmDialogOk"));
    QObject::connect(ok, &QPushButton::clicked, content, [closeWith] { closeWith(true); });
    buttons->addWidget(ok);
    column->addLayout(buttons);
    // Runs from the event loop, after showWsPopup has been called below. With ok as the context
    // object, the call is dropped if the button is gone by then.
    QTimer::singleShot(0, ok, [ok] { ok->setFocus(Qt::OtherFocusReason); });
    // The content already holds a title row from wsPopupTitle, hence no header.
    auto showing = showWsPopup(context,
                               {.title = dialog.title,
                                .icon = dialog.icon,
                                .maxWidth = dialog.maxWidth,
                                .fitContent = true,
                                .header = false},
                               content);
    const std::optional<QVariant> answer = co_await showing;
    // An empty optional means the popup closed without an answer and gives false without reading a
    // value.
    co_return answer && answer->toBool();
}

} // namespace tessivane
