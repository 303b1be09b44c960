#include "features/workstation/WorkstationScreen.h"

#include "features/workstation/widgets/LogPanel.h"
#include "features/workstation/widgets/ScalePanel.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "providers/SettingsProviders.h"
#include "providers/StartTask.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace tessivane {

WorkstationScreen::WorkstationScreen(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _bottomRow(new QWidget())
    , _scalePanel(new ScalePanel(registry, QStringLiteral("lb"))) {
    auto* bottom = new QHBoxLayout(_bottomRow);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(12);
    bottom->addWidget(_scalePanel, 1);
    bottom->addWidget(new LogPanel(registry), 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->addStretch(1);
    column->addWidget(_bottomRow);
    registry.read(appLogProvider)->info(registry.read(l10nProvider).t(QStringLiteral("ws.ready")));
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == settingsProvider.key) {
            startTask(this, _registry, _loadWeightUnit());
        }
    });
    startTask(this, _registry, _loadWeightUnit());
}

QCoro::Task<> WorkstationScreen::_loadWeightUnit() {
    QPointer<WorkstationScreen> self(this);
    auto loading = _registry.future(settingsProvider);
    const AppSettings settings = co_await loading;
    if (self) {
        _scalePanel->setUnit(settings.weightUnit);
    }
}

void WorkstationScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _bottomRow->setFixedHeight(std::clamp(static_cast<int>(height() * 0.32), 180, 280));
}

} // namespace tessivane
