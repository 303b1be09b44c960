/*
 * Shows the controller's pick lines, open questions and taken-back items, and passes scans and
 * clicks to it as tasks. The panel changes no list itself: when the controller signals a change,
 * _showLines throws away the rows of all three lists and builds them anew. The fixed labels are
 * set by _relabel, which also runs at the end of each rebuild because the heading contains the
 * number of lines. Messages from the controller appear as snack bars.
 */
#include "features/picklist/PickListPanel.h"

#include "controllers/picklist/PickListController.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/StartTask.h"
#include "theme/SnackBar.h"
#include "theme/TransparentScroll.h"
#include "theme/WsPopup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessivane {

namespace {

// Taking items from position 0 until none is left empties the layout. A layout item does not own
// its widget, so both are deleted; the labels and buttons inside a row go with the row, as its
// children.
void clearRows(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// A button of a row: a click does it, a scan's Return stays in the scan field.
QPushButton* rowButton(const QString& text, const QString& name) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Members are initialised in the order of their declaration, so each container must stay declared
// ahead of the layout that is built on it, as _rows is before _rowsLayout.
PickListPanel::PickListPanel(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _controller(new PickListController(registry, this))
    , _count(new QLabel())
    , _scan(new QLineEdit())
    , _rows(new QWidget())
    , _rowsLayout(new QVBoxLayout(_rows))
    , _empty(new QLabel())
    , _questionsTitle(new QLabel())
    , _questions(new QWidget())
    , _questionsLayout(new QVBoxLayout(_questions))
    , _takenBackTitle(new QLabel())
    , _takenBack(new QWidget())
    , _takenBackLayout(new QVBoxLayout(_takenBack))
    , _print(new QPushButton()) {
    _count->setObjectName(QStringLiteral("pickCount"));
    _count->setProperty("role", "hint");
    _scan->setObjectName(QStringLiteral("pickScan"));
    _scan->setClearButtonEnabled(true);
    _empty->setObjectName(QStringLiteral("pickEmpty"));
    _empty->setProperty("role", "hint");
    _empty->setWordWrap(true);
    _print->setObjectName(QStringLiteral("printPickList"));
    // A scan's Return stays in the scan field.
    _print->setFocusPolicy(Qt::NoFocus);
    _print->setAutoDefault(false);
    _print->setCursor(Qt::PointingHandCursor);
    _rowsLayout->setContentsMargins(0, 0, 0, 0);
    _rowsLayout->setSpacing(6);
    for (QVBoxLayout* layout : {_questionsLayout, _takenBackLayout}) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
    }
    _questionsTitle->setProperty("role", "sectionTitle");
    _takenBackTitle->setProperty("role", "sectionTitle");
    // All three lists share one scroll area, with the questions on top. The stretch at the end
    // keeps short lists at the top instead of spreading them over the height.
    auto* lists = new QWidget();
    auto* listsColumn = new QVBoxLayout(lists);
    listsColumn->setContentsMargins(0, 0, 0, 0);
    listsColumn->addWidget(_questionsTitle);
    listsColumn->addWidget(_questions);
    listsColumn->addWidget(_rows);
    listsColumn->addWidget(_takenBackTitle);
    listsColumn->addWidget(_takenBack);
    listsColumn->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 0, 8, 8);
    column->setSpacing(8);
    auto* top = new QHBoxLayout();
    top->addWidget(_count, 1);
    top->addWidget(_print);
    column->addLayout(top);
    column->addWidget(_scan);
    column->addWidget(_empty);
    column->addWidget(makeTransparentScroll(lists), 1);

    // The text is copied and the field emptied before the task starts, so the next scan begins in
    // an empty field and is not appended to this one.
    connect(_scan, &QLineEdit::returnPressed, this, [this] {
        const QString value = _scan->text();
        _scan->clear();
        startTask(this, _registry, _controller->scanned(value));
    });
    connect(_print, &QPushButton::clicked, this,
            [this] { startTask(this, _registry, _controller->print()); });
    // One signal covers lines, questions and taken-back items alike, since _showLines redraws the
    // other two lists as well.
    connect(_controller, &PickListController::changed, this, &PickListPanel::_showLines);
    connect(_controller, &PickListController::notice, this,
            [this](const QString& text, bool isError) { showSnackBar(this, text, isError); });
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == l10nProvider.key) {
            _relabel();
            // _relabel does not reach the Relist buttons, whose text is set when their rows are
            // built, nor the question texts, which come from the controller. Those change when the
            // lists are next rebuilt.
            startTask(this, _registry, _controller->reload());
        }
    });
    _relabel();
    // Draws what the controller holds before the reload is started, so that the empty hint, the
    // section titles and the print button already match its state.
    _showLines();
    startTask(this, _registry, _controller->reload());
}

void PickListPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Puts the keyboard in the scan field, so a scanner that types like a keyboard can be used at
    // once.
    _scan->setFocus();
}

void PickListPanel::_relabel() {
    const L10n l10n = _registry.read(l10nProvider);
    _scan->setPlaceholderText(l10n.t(QStringLiteral("picklist.scan_hint")));
    _scan->setAccessibleName(l10n.t(QStringLiteral("picklist.scan")));
    _print->setText(l10n.t(QStringLiteral("picklist.print")));
    _print->setAccessibleName(_print->text());
    _empty->setText(l10n.t(QStringLiteral("picklist.empty")));
    _questionsTitle->setText(l10n.t(QStringLiteral("picklist.questions")));
    _takenBackTitle->setText(l10n.t(QStringLiteral("picklist.taken_back")));
    // The count is taken from the controller at this moment: with 3 lines, `n` becomes "3".
    _count->setText(l10n.t(QStringLiteral("picklist.title"),
                           {{QStringLiteral("n"), QString::number(_controller->lines().size())}}));
}

// Rebuilds everything on each change and keeps no link between a line and its row, so nothing in a
// row may hold state that has to survive a change.
void PickListPanel::_showLines() {
    clearRows(_rowsLayout);
    const QList<PickLine>& lines = _controller->lines();
    for (const PickLine& line : lines) {
        auto* row = new QWidget();
        row->setObjectName(QStringLiteral("pickRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        // A line without a location shows a dash, so the shelf column is never blank.
        auto* shelf = new QLabel(line.location.isEmpty() ? QStringLiteral("—") : line.location);
        shelf->setObjectName(QStringLiteral("pickShelf"));
        QFont bold = shelf->font();
        bold.setBold(true);
        shelf->setFont(bold);
        // Short shelf codes all get the same 56 px, which lines up the texts beside them; a longer
        // code widens its own row.
        shelf->setMinimumWidth(56);
        // SKU "A1", title "Lamp" and sale "S7" give "A1 · Lamp" with "S7" on the line below.
        auto* what = new QLabel(line.sku + QStringLiteral(" · ") + line.title +
                                QStringLiteral("\n") + line.sale);
        what->setWordWrap(true);
        layout->addWidget(shelf);
        layout->addWidget(what, 1);
        row->setAccessibleName(line.location + QLatin1Char(' ') + line.sku);
        _rowsLayout->addWidget(row);
    }
    _showQuestions();
    _showTakenBack();
    // The hint and the print button depend on the pick lines alone: with open questions but no
    // lines, the hint shows and printing is off.
    _empty->setVisible(lines.isEmpty());
    _print->setEnabled(!lines.isEmpty());
    // Comes last to bring the number in the heading up to date with the new lines.
    _relabel();
}

// Each question becomes a text followed by one button per choice, all placed in the same column,
// so the order of insertion alone shows which buttons belong to which question.
void PickListPanel::_showQuestions() {
    clearRows(_questionsLayout);
    for (const PickQuestion& question : _controller->questions()) {
        auto* asked = new QLabel(question.text);
        asked->setWordWrap(true);
        _questionsLayout->addWidget(asked);
        for (const auto& [productId, text] : question.choices) {
            auto* choose =
                rowButton(text, QStringLiteral("answer:%1:%2").arg(question.id).arg(productId));
            connect(choose, &QPushButton::clicked, this,
                    [this, id = question.id, product = productId] {
                        startTask(this, _registry, _controller->answer(id, product));
                    });
            _questionsLayout->addWidget(choose);
        }
    }
    // Without questions the title is hidden, and the emptied container below it has no rows to
    // show.
    _questionsTitle->setVisible(!_controller->questions().isEmpty());
}

void PickListPanel::_showTakenBack() {
    clearRows(_takenBackLayout);
    // Read afresh at each rebuild, so new Relist buttons are in the current language.
    const L10n l10n = _registry.read(l10nProvider);
    for (const auto& [productId, line] : _controller->takenBack()) {
        auto* row = new QWidget();
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* what = new QLabel(line.location + QStringLiteral("  ") + line.sku +
                                QStringLiteral(" · ") + line.title);
        what->setWordWrap(true);
        auto* relist = rowButton(l10n.t(QStringLiteral("relist.action")),
                                 QStringLiteral("relist:") + productId);
        connect(relist, &QPushButton::clicked, this,
                [this, id = productId] { startTask(this, _registry, _controller->relist(id)); });
        layout->addWidget(what, 1);
        layout->addWidget(relist);
        _takenBackLayout->addWidget(row);
    }
    _takenBackTitle->setVisible(!_controller->takenBack().isEmpty());
}

QCoro::Task<> showPickListPopup(QWidget* context, Registry& registry) {
    auto showing =
        showWsPopup(context,
                    {.title = registry.read(l10nProvider).t(QStringLiteral("picklist.heading")),
                     .icon = QStringLiteral("checklist"),
                     .maxWidth = 620},
                    new PickListPanel(registry));
    co_await showing;
}

} // namespace tessivane
