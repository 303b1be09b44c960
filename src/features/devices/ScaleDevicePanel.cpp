/*
 * Lets the user pick a port, connect or disconnect the scale, and watch the state of the link. The
 * controller holds the ports, the selection and the scale; the panel sends it clicks and reads
 * everything back when it signals a change. A new port list refills the box and then the rest,
 * while a new selection or scale state updates only the texts, colours and buttons. Connecting and
 * listing ports run as tasks, disconnecting is a direct call.
 */
#include "features/devices/ScaleDevicePanel.h"

#include "controllers/devices/ScaleDeviceController.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/StartTask.h"
#include "services/ScaleService.h"
#include "theme/Icons.h"
#include "theme/SnackBar.h"
#include "theme/StatusDot.h"
#include "theme/WorkstationTheme.h"
#include "theme/WsActionButton.h"
#include "theme/WsPopup.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tessivane {

ScaleDevicePanel::ScaleDevicePanel(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _controller(new ScaleDeviceController(registry, this))
    , _caption(new QLabel())
    , _portBox(new QComboBox())
    , _refresh(new QPushButton())
    , _connectButton(new WsActionButton(QString(), WsActionTone::blue, QStringLiteral("link")))
    , _disconnectButton(
          new WsActionButton(QString(), WsActionTone::ghost, QStringLiteral("link_off")))
    , _statusDot(new StatusDot(10))
    , _status(new QLabel())
    , _counters(new QLabel())
    , _protocol(new QLabel()) {
    _portBox->setObjectName(QStringLiteral("port"));
    _connectButton->setObjectName(QStringLiteral("connect"));
    _disconnectButton->setObjectName(QStringLiteral("disconnect"));
    _status->setObjectName(QStringLiteral("status"));
    _counters->setObjectName(QStringLiteral("counters"));
    _caption->setProperty("role", "fieldLabel");
    _refresh->setProperty("tone", "outlined");
    _refresh->setIcon(themedIcon(QStringLiteral("refresh"), colors::text));
    _protocol->setProperty("role", "hint");

    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->addWidget(_caption);
    auto* portRow = new QHBoxLayout();
    portRow->addWidget(_portBox, 1);
    portRow->addWidget(_refresh);
    column->addLayout(portRow);
    auto* actions = new QHBoxLayout();
    actions->addWidget(_connectButton, 1);
    actions->addWidget(_disconnectButton, 1);
    column->addLayout(actions);
    auto* card = new QFrame();
    card->setObjectName(QStringLiteral("wsCard"));
    auto* statusRow = new QHBoxLayout(card);
    statusRow->addWidget(_statusDot);
    statusRow->addWidget(_status, 1);
    statusRow->addWidget(_counters);
    column->addWidget(card);
    column->addWidget(_protocol);
    column->addStretch();

    // Used by the button and by the first listing below, so both run the same task.
    const auto refresh = [this] { startTask(this, _registry, _controller->refreshPorts()); };
    connect(_refresh, &QPushButton::clicked, this, refresh);
    // The box lists the ports in the controller's order, so its index is also the index into
    // ports(). Should the index lie outside the list, value() gives an empty string rather than
    // failing.
    connect(_portBox, &QComboBox::activated, this,
            [this](int index) { _controller->selectPort(_controller->ports().value(index)); });
    connect(_connectButton, &WsActionButton::tapped, this,
            [this] { startTask(this, _registry, _controller->connectSelected()); });
    connect(_disconnectButton, &WsActionButton::tapped, _controller,
            &ScaleDeviceController::disconnectScale);
    // Only this signal refills the box. The two below go to _rebuild(), which leaves the entries
    // alone, so frequent scale updates don't disturb a list the user has open.
    connect(_controller, &ScaleDeviceController::portsChanged, this, &ScaleDevicePanel::_showPorts);
    connect(_controller, &ScaleDeviceController::selectionChanged, this,
            &ScaleDevicePanel::_rebuild);
    connect(_controller, &ScaleDeviceController::scaleChanged, this, &ScaleDevicePanel::_rebuild);
    connect(_controller, &ScaleDeviceController::failed, this,
            [this](const QString& message) { showSnackBar(this, message); });
    // Shows the controller's present state at once, so the panel has its texts before the listing
    // has run.
    _showPorts();
    // The ports are listed once the popup shows its first frame.
    QTimer::singleShot(0, this, refresh);
}

void ScaleDevicePanel::_showPorts() {
    const QStringList& ports = _controller->ports();
    const std::optional<QString>& selected = _controller->selectedPort();
    // clear() and addItems() move the current index, and adding to an empty box selects its first
    // entry. That reaches nobody, as only `activated` is connected, which reacts to the user
    // alone.
    _portBox->clear();
    _portBox->addItems(ports);
    // Undoes the automatic first entry: with no selected port, or one that is no longer listed,
    // the index is -1 and the box shows its placeholder. With the ports COM1 and COM3 and COM3
    // selected, it is 1.
    _portBox->setCurrentIndex(selected ? int(ports.indexOf(*selected)) : -1);
    _rebuild();
}

// Rewrites all texts and states from the controller without keeping anything of its own, so it can
// be called at any time and in any order with the other updates.
void ScaleDevicePanel::_rebuild() {
    const L10n l10n = _registry.read(l10nProvider);
    const auto& scale = _controller->scale();
    const bool open = scale->isOpen();
    _caption->setText(l10n.t(QStringLiteral("device.port")));
    _portBox->setPlaceholderText(l10n.t(QStringLiteral("device.port_hint")));
    _refresh->setText(l10n.t(QStringLiteral("ws.refresh")));
    _connectButton->setLabel(l10n.t(QStringLiteral("device.connect")));
    // The controller decides which of the two actions is possible; the buttons only show its
    // answer, so the rule stays in one place.
    _connectButton->setHasAction(_controller->canConnect());
    _disconnectButton->setLabel(l10n.t(QStringLiteral("device.disconnect")));
    _disconnectButton->setHasAction(_controller->canDisconnect());
    _statusDot->setColour(open ? colors::success : colors::error);
    // An open link shows its port after the word, as in "Connected · COM3" with English texts; if
    // no port name is reported, that part stays empty. A closed link shows the word alone.
    _status->setText(open ? l10n.t(QStringLiteral("ws.connected")) + QStringLiteral(" · ") +
                                scale->openPort().value_or(QString())
                          : l10n.t(QStringLiteral("ws.disconnected")));
    // Uses the same `open` value as the dot and the text, so the three can't disagree within one
    // update.
    setTextColour(_status, open ? QColor(0x45, 0xA0, 0x49) : QColor(0xD3, 0x2F, 0x2F), true);
    // Packets and received bytes stand side by side: 12 packets and 340 bytes end in ": 12 · raw
    // 340B". Both are read anew on each call, not added up here.
    _counters->setText(l10n.t(QStringLiteral("status.packets")) + QStringLiteral(": ") +
                       QString::number(scale->packetCount()) + QStringLiteral(" · raw ") +
                       QString::number(scale->byteCount()) + QStringLiteral("B"));
    _protocol->setText(l10n.t(QStringLiteral("device.protocol")));
}

QCoro::Task<> showScaleDevicePopup(QWidget* context, Registry& registry) {
    auto showing =
        showWsPopup(context,
                    {.title = registry.read(l10nProvider).t(QStringLiteral("device.title")),
                     .icon = QStringLiteral("developer_board"),
                     .maxWidth = 520},
                    new ScaleDevicePanel(registry));
    // Waits for the popup to close. The panel refers to the registry throughout, so the registry
    // has to outlast it.
    co_await showing;
}

} // namespace tessivane
