#include "features/devices/ScaleDevicePanel.h"

#include "core/FormatApiError.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "providers/ScaleProviders.h"
#include "providers/SettingsProviders.h"
#include "theme/SnackBar.h"
#include "theme/WorkstationTheme.h"
#include "theme/WsActionButton.h"
#include "theme/WsPopup.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tessivane {

ScaleDevicePanel::ScaleDevicePanel(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _caption(new QLabel())
    , _portBox(new QComboBox())
    , _refresh(new QPushButton())
    , _connectButton(new WsActionButton(QString(), {}, WsActionTone::blue))
    , _disconnectButton(new WsActionButton(QString(), {}, WsActionTone::ghost))
    , _statusDot(new QLabel())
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

    connect(_refresh, &QPushButton::clicked, this, [this] { _refreshPorts(); });
    connect(_portBox, &QComboBox::activated, this, [this](int index) {
        _selectedPort = _ports.value(index);
        _rebuild();
    });
    const auto scale = _registry.read(scaleServiceProvider);
    connect(scale.get(), &ScaleService::changed, this, &ScaleDevicePanel::_rebuild);
    _showPorts();
    QTimer::singleShot(0, this, [this] { _refreshPorts(); });
}

QCoro::Task<> ScaleDevicePanel::_refreshPorts() {
    QPointer<ScaleDevicePanel> self(this);
    Registry& registry = _registry;
    auto loading = registry.future(settingsProvider);
    const AppSettings settings = co_await loading;
    if (!self) {
        co_return;
    }
    const auto scale = registry.read(scaleServiceProvider);
    _ports = scale->listPorts();
    if (scale->isOpen() && scale->openPort()) {
        _selectedPort = scale->openPort();
    } else if (!settings.serialPort.isEmpty() && _ports.contains(settings.serialPort)) {
        _selectedPort = settings.serialPort;
    } else if (!_ports.isEmpty()) {
        _selectedPort = _ports.front();
    } else {
        _selectedPort.reset();
    }
    _showPorts();
}

QCoro::Task<> ScaleDevicePanel::_connect() {
    if (!_selectedPort) {
        co_return;
    }
    QPointer<ScaleDevicePanel> self(this);
    Registry& registry = _registry;
    const QString port = *_selectedPort;
    const auto log = registry.read(appLogProvider);
    const L10n l10n = registry.read(l10nProvider);
    try {
        auto loading = registry.future(settingsProvider);
        const AppSettings settings = co_await loading;
        const auto scale = registry.read(scaleServiceProvider);
        scale->setThresholdGrams(settings.changeThresholdG);
        scale->open(port);
        auto saving =
            registry.read(settingsServiceProvider)->save(settings.copyWith({.serialPort = port}));
        co_await saving;
        registry.invalidate(settingsProvider);
        log->info(l10n.t(QStringLiteral("device.connected")) + QStringLiteral(": ") + port);
        if (self) {
            _rebuild();
        }
    } catch (const std::exception& error) {
        log->error(l10n.t(QStringLiteral("device.connect_fail")) + QStringLiteral(": ") +
                   QString::fromUtf8(error.what()));
        if (self) {
            showSnackBar(this, formatApiError(error, l10n));
        }
    }
}

void ScaleDevicePanel::_disconnect() {
    _registry.read(scaleServiceProvider)->close();
    _registry.read(appLogProvider)
        ->info(_registry.read(l10nProvider).t(QStringLiteral("device.disconnected")));
    _rebuild();
}

void ScaleDevicePanel::_showPorts() {
    _portBox->clear();
    _portBox->addItems(_ports);
    _portBox->setCurrentIndex(_selectedPort ? _ports.indexOf(*_selectedPort) : -1);
    _rebuild();
}

void ScaleDevicePanel::_rebuild() {
    const L10n l10n = _registry.read(l10nProvider);
    const auto scale = _registry.read(scaleServiceProvider);
    const bool open = scale->isOpen();
    _caption->setText(l10n.t(QStringLiteral("device.port")));
    _portBox->setPlaceholderText(l10n.t(QStringLiteral("device.port_hint")));
    _refresh->setText(QStringLiteral("\u27F3  ") + l10n.t(QStringLiteral("ws.refresh")));
    _connectButton->setLabel(l10n.t(QStringLiteral("device.connect")));
    _connectButton->setOnTap(!open && _selectedPort ? std::function<void()>([this] { _connect(); })
                                                    : std::function<void()>());
    _disconnectButton->setLabel(l10n.t(QStringLiteral("device.disconnect")));
    _disconnectButton->setOnTap(open ? std::function<void()>([this] { _disconnect(); })
                                     : std::function<void()>());
    _statusDot->setText(QStringLiteral("\u25CF"));
    setTextColour(_statusDot, open ? colors::success : colors::error);
    _status->setText(open ? l10n.t(QStringLiteral("ws.connected")) + QStringLiteral(" · ") +
                                scale->openPort().value_or(QString())
                          : l10n.t(QStringLiteral("ws.disconnected")));
    setTextColour(_status, open ? QColor(0x45, 0xA0, 0x49) : QColor(0xD3, 0x2F, 0x2F), true);
    _counters->setText(l10n.t(QStringLiteral("status.packets")) + QStringLiteral(": ") +
                       QString::number(scale->packetCount()) + QStringLiteral(" · raw ") +
                       QString::number(scale->byteCount()) + QStringLiteral("B"));
    _protocol->setText(l10n.t(QStringLiteral("device.protocol")));
}

QCoro::Task<> showScaleDevicePopup(QWidget* context, Registry& registry) {
    auto showing =
        showWsPopup(context,
                    {.title = registry.read(l10nProvider).t(QStringLiteral("device.title")),
                     .icon = QStringLiteral("\u25A3"),
                     .maxWidth = 520},
                    new ScaleDevicePanel(registry));
    co_await showing;
}

} // namespace tessivane
