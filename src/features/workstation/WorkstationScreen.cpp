#include "features/workstation/WorkstationScreen.h"

#include "features/workstation/widgets/LogPanel.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "providers/SettingsProviders.h"

#include <QVBoxLayout>

namespace tessivane {

WorkstationScreen::WorkstationScreen(Registry& registry, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 0, 0);
    column->addStretch(2);
    column->addWidget(new LogPanel(registry), 1);
    registry.read(appLogProvider)->info(registry.read(l10nProvider).t(QStringLiteral("ws.ready")));
}

} // namespace tessivane
