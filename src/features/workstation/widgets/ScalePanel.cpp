/*
 * Lays the weight card out once and then redraws it as a whole: a change reported by the status
 * controller, a new language and a new unit all end in _rebuild, which reads the scale's state
 * afresh. No reading is kept here, so a tap on apply asks the controller for the net weight at
 * that moment. Both of the operator's actions leave as signals for the owner to act on.
 */
#include "features/workstation/widgets/ScalePanel.h"

#include "controllers/workstation/ScaleStatusController.h"
#include "features/workstation/widgets/ScaleTiles.h"
#include "services/ScaleService.h"
#include "theme/ElidedLabel.h"
#include "theme/StatusDot.h"
#include "theme/WorkstationTheme.h"
#include "theme/WsActionButton.h"
#include "theme/WsPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessivane {

ScalePanel::ScalePanel(ScaleStatusController* status, QString unit, QWidget* parent)
    : QWidget(parent)
    , _status(status)
    , _unit(std::move(unit))
    , _dot(new StatusDot(8))
    , _state(new QLabel())
    , _device(new QPushButton())
    , _net(new WeightTile())
    , _tare(new WeightTile())
    , _gross(new WeightTile())
    , _change(new ChangeTile())
    , _error(new ElidedLabel())
    , _apply(new WsActionButton(QString(), WsActionTone::green, QString(), true)) {
    _state->setObjectName(QStringLiteral("status"));
    _device->setObjectName(QStringLiteral("device"));
    _device->setFlat(true);
    _device->setCursor(Qt::PointingHandCursor);
    _net->setObjectName(QStringLiteral("net"));
    _tare->setObjectName(QStringLiteral("tare"));
    _gross->setObjectName(QStringLiteral("gross"));
    _change->setObjectName(QStringLiteral("change"));
    _error->setObjectName(QStringLiteral("error"));
    _error->setProperty("role", "error");
    _apply->setObjectName(QStringLiteral("apply"));

    auto* trailing = new QWidget();
    auto* header = new QHBoxLayout(trailing);
    header->setContentsMargins(0, 0, 0, 0);
    header->addStretch();
    header->addWidget(_dot);
    header->addWidget(_state);
    header->addWidget(_device);

    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* tiles = new QHBoxLayout();
    tiles->setSpacing(8);
    // The list type is spelled out because the tiles have different pointer types, from which no
    // common type would be deduced. The equal stretch of 1 shares the row's width evenly.
    for (QWidget* tile : std::initializer_list<QWidget*>{_net, _tare, _gross, _change}) {
        tiles->addWidget(tile, 1);
    }
    column->addLayout(tiles, 1);
    column->addWidget(_error);
    auto* applyRow = new QHBoxLayout();
    applyRow->addStretch();
    applyRow->addWidget(_apply);
    column->addLayout(applyRow);

    // _panel has no initialiser, so it must be assigned before the _rebuild call at the end of the
    // constructor, which sets the title left empty here.
    _panel = new WsPanel(QString(), body, trailing, nullptr, true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_panel);

    connect(_device, &QPushButton::clicked, this, &ScalePanel::deviceRequested);
    connect(_apply, &WsActionButton::tapped, this, &ScalePanel::_applyWeight);
    connect(_status, &ScaleStatusController::changed, this, &ScalePanel::_rebuild);
    connect(_status, &ScaleStatusController::languageChanged, this, &ScalePanel::_rebuild);
    _rebuild();
}

void ScalePanel::setUnit(const QString& unit) {
    _unit = unit;
    _rebuild();
}

// An empty result from the controller emits nothing, so listeners only ever receive an actual
// weight, in the unit the tiles currently show.
void ScalePanel::_applyWeight() {
    // The workstation applies it and writes the one log line.
    if (const auto net = _status->netWeight(_unit)) {
        emit weightApplied(*net);
    }
}

void ScalePanel::_rebuild() {
    const L10n l10n = _status->l10n();
    const ScaleService& scale = _status->scale();
    const bool open = scale.isOpen();
    _panel->setTitle(l10n.t(QStringLiteral("ws.scale_data")));
    _dot->setColour(open ? colors::success : colors::error);
    // An open scale shows its port, or the translated word for connected when it reports none.
    _state->setText(open ? scale.openPort().value_or(l10n.t(QStringLiteral("ws.connected")))
                         : l10n.t(QStringLiteral("ws.disconnected")));
    _device->setText(l10n.t(QStringLiteral("ws.device")));

    const std::optional<WeightReading>& latest = scale.latest();
    // Without a reading the tiles are still filled, from a default-constructed one; only the apply
    // button below tells the two cases apart.
    const WeightReading shown = latest.value_or(WeightReading{});
    _net->setWeight(l10n.t(QStringLiteral("ws.net")), shown.net, _unit);
    _tare->setWeight(l10n.t(QStringLiteral("ws.tare")), shown.tare, _unit);
    // Gross is derived here in pounds, before the tile formats it for the unit: net 2.5 and tare
    // 0.5 give 3.0.
    _gross->setWeight(l10n.t(QStringLiteral("ws.gross")), shown.net + shown.tare, _unit);
    _change->setChange(l10n.t(QStringLiteral("ws.change")), scale.lastChange(), _unit);

    // No error and an empty error text are treated alike, and both hide the row. The tooltip
    // carries the whole message because the label may cut it short.
    const QString error = scale.lastError().value_or(QString());
    _error->setVisible(!error.isEmpty());
    _error->setFullText(error);
    _error->setToolTip(error);

    _apply->setLabel(l10n.t(QStringLiteral("ws.apply_weight")));
    // This depends on a reading being present, not on the port being open.
    _apply->setHasAction(latest.has_value());
}

} // namespace tessivane
