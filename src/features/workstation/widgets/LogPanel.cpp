#include "features/workstation/widgets/LogPanel.h"

#include "core/FormatApiError.h"
#include "features/workstation/widgets/LogLineDelegate.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "providers/SettingsProviders.h"
#include "providers/StartTask.h"
#include "theme/SnackBar.h"
#include "theme/WsPanel.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessivane {

namespace {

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

LogPanel::LogPanel(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _list(new QListWidget())
    , _clear(new QPushButton())
    , _exportButton(new QPushButton()) {
    _list->setObjectName(QStringLiteral("logList"));
    QFont mono(QStringLiteral("Consolas"));
    mono.setStyleHint(QFont::Monospace);
    mono.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"),
                      QStringLiteral("monospace")});
    mono.setPixelSize(12);
    _list->setFont(mono);
    _list->setWordWrap(true);
    _list->setItemDelegate(new LogLineDelegate(_list));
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

    const auto log = _registry.read(appLogProvider);
    connect(log.get(), &AppLogService::changed, this, &LogPanel::_rebuild);
    connect(_clear, &QPushButton::clicked, this, [this] {
        const auto log = _registry.read(appLogProvider);
        log->clear();
        log->info(_registry.read(l10nProvider).t(QStringLiteral("log.cleared")));
    });
    connect(_exportButton, &QPushButton::clicked, this,
            [this] { startTask(this, _registry, _export()); });
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == l10nProvider.key) {
            _relabel();
        }
    });
    _relabel();
    _rebuild();
}

void LogPanel::_relabel() {
    const L10n l10n = _registry.read(l10nProvider);
    _panel->setTitle(l10n.t(QStringLiteral("ws.log")));
    _clear->setText(l10n.t(QStringLiteral("log.clear")));
    _exportButton->setText(l10n.t(QStringLiteral("log.export")));
}

void LogPanel::_rebuild() {
    _list->clear();
    for (const AppLogEntry& entry : _registry.read(appLogProvider)->entries()) {
        auto* item = new QListWidgetItem(entry.line());
        item->setForeground(colourOf(entry.level));
        _list->addItem(item);
    }
}

QCoro::Task<> LogPanel::_export() {
    QPointer<LogPanel> self(this);
    Registry& registry = _registry;
    const auto log = registry.read(appLogProvider);
    const L10n l10n = registry.read(l10nProvider);
    try {
        auto exporting = log->exportCsv();
        const QString path = co_await exporting;
        log->info(l10n.t(QStringLiteral("log.exported"), {{QStringLiteral("path"), path}}));
        if (self) {
            showSnackBar(
                this, l10n.t(QStringLiteral("log.export_snack"), {{QStringLiteral("path"), path}}));
        }
    } catch (const std::exception& error) {
        log->error(l10n.t(QStringLiteral("log.export_failed"),
                          {{QStringLiteral("error"), formatApiError(error, l10n)}}));
    }
}

} // namespace tessivane
