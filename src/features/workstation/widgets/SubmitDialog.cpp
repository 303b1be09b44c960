#include "features/workstation/widgets/SubmitDialog.h"

#include "theme/WorkstationTheme.h"
#include "theme/WsPopup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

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
    return {QStringLiteral("error"), colors::error};
}

QPushButton* button(const QString& text, const char* tone) {
    auto* pushButton = new QPushButton(text);
    pushButton->setProperty("tone", tone);
    pushButton->setCursor(Qt::PointingHandCursor);
    pushButton->setMinimumWidth(96);
    // Enter presses the button that holds the focus.
    pushButton->setAutoDefault(true);
    return pushButton;
}

} // namespace

QCoro::Task<bool> showSubmitDialog(QWidget* context, WorkstationDialog dialog) {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("submitDialog"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(14);
    const auto [icon, colour] = iconOf(dialog.kind);
    column->addWidget(wsPopupTitle(icon, dialog.title, colour));
    auto* message = new QLabel(dialog.message);
    message->setObjectName(QStringLiteral("submitDialogMessage"));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(message);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    QPointer<QWidget> guard(content);
    const auto closeWith = [guard](bool answer) {
        if (guard) {
            if (WsPopup* popup = WsPopup::of(guard)) {
                popup->closeWith(answer);
            }
        }
    };
    if (!dialog.cancel.isEmpty()) {
        QPushButton* cancel = button(dialog.cancel, "outlined");
        cancel->setObjectName(QStringLiteral("submitDialogCancel"));
        QObject::connect(cancel, &QPushButton::clicked, content, [closeWith] { closeWith(false); });
        buttons->addWidget(cancel);
    }
    QPushButton* ok = button(dialog.ok, "filled");
    ok->setObjectName(QStringLiteral("submitDialogOk"));
    QObject::connect(ok, &QPushButton::clicked, content, [closeWith] { closeWith(true); });
    buttons->addWidget(ok);
    column->addLayout(buttons);
    // The confirming button holds the focus once the popup is up, so Enter answers.
    QTimer::singleShot(0, ok, [ok] { ok->setFocus(Qt::OtherFocusReason); });
    auto showing = showWsPopup(
        context,
        {.title = dialog.title, .icon = icon, .maxWidth = 460, .fitContent = true, .header = false},
        content);
    const std::optional<QVariant> answer = co_await showing;
    co_return answer && answer->toBool();
}

} // namespace tessivane
