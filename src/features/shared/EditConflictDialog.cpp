/*
 * Asks the operator what to do when two edits of the same thing disagree: keep this desk's, take
 * the other's, or leave it. The dialog is built as plain content, shown in a popup and awaited; a
 * button closes the popup with its answer, which the waiting coroutine turns back into the enum.
 * Closing without an answer counts as leaving. The asker at the end wraps this for callers that
 * hold on to a screen which may be gone when the question comes up.
 */
#include "features/shared/EditConflictDialog.h"

#include "theme/Buttons.h"
#include "theme/WorkstationTheme.h"
#include "theme/WsPopup.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessivane {

namespace {

QLabel* cell(const QString& text, const QString& objectName, bool header = false) {
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (header) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    return label;
}

// The fields the two edits disagree on, one row each: the field, this desk's, the other's.
QWidget* comparison(const EditConflictQuestion& question) {
    // Row 0 holds the headers, so the fields start at 1 and the object names carry the same
    // number: the first field's cells end in ":1". With no rows, only the headers appear.
    auto* table = new QWidget();
    table->setObjectName(QStringLiteral("editConflictComparison"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(6);
    grid->addWidget(cell(question.fieldHeader, QStringLiteral("editConflictFieldHeader"), true), 0,
                    0);
    grid->addWidget(cell(question.mineHeader, QStringLiteral("editConflictMineHeader"), true), 0,
                    1);
    grid->addWidget(cell(question.theirsHeader, QStringLiteral("editConflictTheirsHeader"), true),
                    0, 2);
    int line = 1;
    for (const EditConflictRow& row : question.rows) {
        grid->addWidget(cell(row.field, QStringLiteral("editConflictField:%1").arg(line)), line, 0);
        grid->addWidget(cell(row.mine, QStringLiteral("editConflictMine:%1").arg(line)), line, 1);
        grid->addWidget(cell(row.theirs, QStringLiteral("editConflictTheirs:%1").arg(line)), line,
                        2);
        ++line;
    }
    // The two value columns share the spare width; the field names take only what they need.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    return table;
}

// The button takes no keyboard focus and is not a dialog's automatic default, so Enter or Space
// does not pick an answer by accident.
QPushButton* answerButton(const QString& text, const char* tone, const QString& objectName) {
    QPushButton* button = makeToneButton(tone, objectName, text);
    button->setMinimumWidth(96);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The question is taken by value because the coroutine's own copy survives the wait, while a
// reference could outlast the caller's object. The context is used only before the wait.
QCoro::Task<EditConflictAnswer> askEditConflict(QWidget* context, EditConflictQuestion question) {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("editConflictDialog"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(14);
    column->addWidget(wsPopupTitle(QStringLiteral("warning"), question.title, colors::secondary));
    auto* message = cell(question.message, QStringLiteral("editConflictMessage"));
    column->addWidget(message);
    QWidget* both = comparison(question);
    // Hidden explicitly, so that showing the popup does not show the table with it; only the "see
    // both" toggle does.
    both->hide();
    column->addWidget(both);

    auto* buttons = new QHBoxLayout();
    QPushButton* seeBoth =
        answerButton(question.seeBoth, "text", QStringLiteral("editConflictSeeBoth"));
    seeBoth->setCheckable(true);
    QObject::connect(seeBoth, &QPushButton::toggled, both, &QWidget::setVisible);
    buttons->addWidget(seeBoth);
    buttons->addStretch(1);
    QPushButton* takeTheirs =
        answerButton(question.takeTheirs, "outlined", QStringLiteral("editConflictTakeTheirs"));
    QPushButton* keepMine =
        answerButton(question.keepMine, "filled", QStringLiteral("editConflictKeepMine"));
    buttons->addWidget(takeTheirs);
    buttons->addWidget(keepMine);
    column->addLayout(buttons);

    // The popup is looked up at the moment of the click, since the content is not inside one until
    // showWsPopup() below. The guard turns null if the content is destroyed, and the click then
    // does nothing.
    QPointer<QWidget> guard(content);
    const auto closeWith = [guard](EditConflictAnswer answer) {
        if (guard) {
            if (WsPopup* popup = WsPopup::of(guard)) {
                popup->closeWith(QVariant(static_cast<int>(answer)));
            }
        }
    };
    QObject::connect(keepMine, &QPushButton::clicked, content,
                     [closeWith] { closeWith(EditConflictAnswer::keepMine); });
    QObject::connect(takeTheirs, &QPushButton::clicked, content,
                     [closeWith] { closeWith(EditConflictAnswer::takeTheirs); });
    // The popup's own header is off because the content already starts with a title row.
    auto showing = showWsPopup(context,
                               {.title = question.title,
                                .icon = QStringLiteral("warning"),
                                .maxWidth = 620,
                                .fitContent = true,
                                .header = false},
                               content);
    // The answer travels as an int inside a QVariant and is cast back here. An empty optional
    // means that the popup closed without one of the two answer buttons.
    const std::optional<QVariant> answer = co_await showing;
    co_return answer ? static_cast<EditConflictAnswer>(answer->toInt()) : EditConflictAnswer::leave;
}

namespace {

// A function rather than a coroutine lambda: its parameters live in the coroutine's frame, while a
// lambda's captures would die with the lambda object even if the question were still open.
QCoro::Task<EditConflictAnswer> askOver(QPointer<QWidget> screen, EditConflictQuestion question) {
    // With the screen gone there is nothing to open the dialog over, so the conflict is left as it
    // is.
    if (!screen) {
        co_return EditConflictAnswer::leave;
    }
    auto asking = askEditConflict(screen, std::move(question));
    co_return co_await asking;
}

} // namespace

// The asker does not own the screen or keep it alive. It can be called repeatedly; each call
// checks the screen afresh.
EditConflictAsker editConflictAskerOver(QWidget* screen) {
    return [screen = QPointer<QWidget>(screen)](EditConflictQuestion question) {
        return askOver(screen, std::move(question));
    };
}

} // namespace tessivane
