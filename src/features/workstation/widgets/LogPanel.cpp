/*
 * Shows the activity log as a coloured list in a titled card, with buttons to clear and export it.
 * Data flows one way: the buttons call the controller, and the controller's signals make the panel
 * rebuild the list, renew its texts or report the exported path. The panel keeps no copy of the
 * entries beyond the list items.
 */
#include "features/workstation/widgets/LogPanel.h"

#include "controllers/workstation/ActivityLogController.h"
#include "features/workstation/widgets/LogLineDelegate.h"
#include "theme/SnackBar.h"
#include "theme/WsPanel.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessivane {

namespace {

// Without a default case, info and unlisted values both reach the pale grey at the end.
QColor colourOf(AppLogLevel level) {
    switch (level) {
    case AppLogLevel::warn:
        return {0xFF, 0xD5, 0x4F};
    case AppLogLevel::error:
        return {0xFF, 0x8A, 0x80};
    case AppLogLevel::info:
        break;
    }
    return {0xCF, 0xD8, 0xDC};
}

} // namespace

LogPanel::LogPanel(ActivityLogController* controller, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
    , _list(new QListWidget())
    , _clear(new QPushButton())
    , _exportButton(new QPushButton()) {
    _list->setObjectName(QStringLiteral("logList"));
    QFont mono(QStringLiteral("Consolas"));
    mono.setStyleHint(QFont::Monospace);
    // Tried in this order, so a system without Consolas still gets a fixed-width font.
    mono.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"),
                      QStringLiteral("monospace")});
    // Set in pixels, so LogLineDelegate takes this size directly: 12 * 1.35 gives a line step of
    // 16.2.
    mono.setPixelSize(12);
    _list->setFont(mono);
    _list->setWordWrap(true);
    // The view does not take ownership of a delegate, so the list is made its parent.
    _list->setItemDelegate(new LogLineDelegate(_list));
    // Lays the rows out again on a resize; their heights depend on the width through the
    // delegate's wrapping.
    _list->setResizeMode(QListView::Adjust);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setFocusPolicy(Qt::NoFocus);

    for (QPushButton* button : {_clear, _exportButton}) {
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
    }
    _clear->setObjectName(QStringLiteral("clear"));
    _exportButton->setObjectName(QStringLiteral("export"));
    auto* trailing = new QWidget();
    auto* buttons = new QHBoxLayout(trailing);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(_clear);
    buttons->addWidget(_exportButton);

    _panel = new WsPanel(QString(), _list, trailing, nullptr, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_panel);

    connect(_controller, &ActivityLogController::changed, this, &LogPanel::_rebuild);
    connect(_controller, &ActivityLogController::languageChanged, this, &LogPanel::_relabel);
    connect(_controller, &ActivityLogController::exported, this, [this](const QString& path) {
        showSnackBar(this, _controller->l10n().t(QStringLiteral("log.export_snack"),
                                                 {{QStringLiteral("path"), path}}));
    });
    // Clears the controller's log, not the list; the list follows when the controller emits
    // changed.
    connect(_clear, &QPushButton::clicked, _controller, &ActivityLogController::clear);
    connect(_exportButton, &QPushButton::clicked, _controller, &ActivityLogController::exportLog);
    // The signals report later changes alone, so the first texts and entries are filled in here.
    // Both need _panel and the buttons to exist.
    _relabel();
    _rebuild();
}

void LogPanel::_relabel() {
    // Fetched anew on each call, so a language change is picked up.
    const L10n l10n = _controller->l10n();
    _panel->setTitle(l10n.t(QStringLiteral("ws.log")));
    _clear->setText(l10n.t(QStringLiteral("log.clear")));
    _exportButton->setText(l10n.t(QStringLiteral("log.export")));
}

// Replaces the whole list and keeps the controller's order; the colour travels with the item as
// its foreground, which the delegate reads.
void LogPanel::_rebuild() {
    _list->clear();
    for (const AppLogEntry& entry : _controller->entries()) {
        auto* item = new QListWidgetItem(entry.line());
        item->setForeground(colourOf(entry.level));
        _list->addItem(item);
    }
}

} // namespace tessivane
