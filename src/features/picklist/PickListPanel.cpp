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

PickListPanel::PickListPanel(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _controller(new PickListController(registry, this))
    , _count(new QLabel())
    , _scan(new QLineEdit())
    , _rows(new QWidget())
    , _rowsLayout(new QVBoxLayout(_rows))
    , _empty(new QLabel())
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
    _takenBackLayout->setContentsMargins(0, 0, 0, 0);
    _takenBackLayout->setSpacing(6);
    _takenBackTitle->setProperty("role", "sectionTitle");
    auto* lists = new QWidget();
    auto* listsColumn = new QVBoxLayout(lists);
    listsColumn->setContentsMargins(0, 0, 0, 0);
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

    connect(_scan, &QLineEdit::returnPressed, this, [this] {
        const QString value = _scan->text();
        _scan->clear();
        startTask(this, _registry, _controller->scanned(value));
    });
    connect(_print, &QPushButton::clicked, this,
            [this] { startTask(this, _registry, _controller->print()); });
    connect(_controller, &PickListController::changed, this, &PickListPanel::_showLines);
    connect(_controller, &PickListController::notice, this,
            [this](const QString& text, bool isError) { showSnackBar(this, text, isError); });
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == l10nProvider.key) {
            _relabel();
            startTask(this, _registry, _controller->reload());
        }
    });
    _relabel();
    _showLines();
    startTask(this, _registry, _controller->reload());
}

void PickListPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _scan->setFocus();
}

void PickListPanel::_relabel() {
    const L10n l10n = _registry.read(l10nProvider);
    _scan->setPlaceholderText(l10n.t(QStringLiteral("picklist.scan_hint")));
    _scan->setAccessibleName(l10n.t(QStringLiteral("picklist.scan")));
    _print->setText(l10n.t(QStringLiteral("picklist.print")));
    _print->setAccessibleName(_print->text());
    _empty->setText(l10n.t(QStringLiteral("picklist.empty")));
    _takenBackTitle->setText(l10n.t(QStringLiteral("picklist.taken_back")));
    _count->setText(l10n.t(QStringLiteral("picklist.title"),
                           {{QStringLiteral("n"), QString::number(_controller->lines().size())}}));
}

void PickListPanel::_showLines() {
    while (QLayoutItem* item = _rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<PickLine>& lines = _controller->lines();
    for (const PickLine& line : lines) {
        auto* row = new QWidget();
        row->setObjectName(QStringLiteral("pickRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* shelf = new QLabel(line.location.isEmpty() ? QStringLiteral("—") : line.location);
        shelf->setObjectName(QStringLiteral("pickShelf"));
        QFont bold = shelf->font();
        bold.setBold(true);
        shelf->setFont(bold);
        shelf->setMinimumWidth(56);
        auto* what = new QLabel(line.sku + QStringLiteral(" · ") + line.title +
                                QStringLiteral("\n") + line.sale);
        what->setWordWrap(true);
        layout->addWidget(shelf);
        layout->addWidget(what, 1);
        row->setAccessibleName(line.location + QLatin1Char(' ') + line.sku);
        _rowsLayout->addWidget(row);
    }
    while (QLayoutItem* item = _takenBackLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const L10n l10n = _registry.read(l10nProvider);
    for (const auto& [productId, line] : _controller->takenBack()) {
        auto* row = new QWidget();
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* what = new QLabel(line.location + QStringLiteral("  ") + line.sku +
                                QStringLiteral(" · ") + line.title);
        what->setWordWrap(true);
        auto* relist = new QPushButton(l10n.t(QStringLiteral("relist.action")));
        relist->setObjectName(QStringLiteral("relist:") + productId);
        relist->setFocusPolicy(Qt::NoFocus);
        relist->setAutoDefault(false);
        relist->setCursor(Qt::PointingHandCursor);
        connect(relist, &QPushButton::clicked, this,
                [this, id = productId] { startTask(this, _registry, _controller->relist(id)); });
        layout->addWidget(what, 1);
        layout->addWidget(relist);
        _takenBackLayout->addWidget(row);
    }
    _takenBackTitle->setVisible(!_controller->takenBack().isEmpty());
    _empty->setVisible(lines.isEmpty());
    _print->setEnabled(!lines.isEmpty());
    _relabel();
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
