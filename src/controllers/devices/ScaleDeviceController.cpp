/*
 * Connects the application's shared scale to a serial port picked from a list and remembers that
 * port in the settings. refreshPorts() lists the ports and makes a selection, selectPort()
 * overrides it, and connectSelected() opens it. The scale itself holds the open state, so
 * canConnect() and canDisconnect() ask it each time, and its changes are passed on as
 * scaleChanged().
 */
#include "controllers/devices/ScaleDeviceController.h"

#include "core/FormatApiError.h"
#include "providers/L10nProvider.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "providers/ScaleProviders.h"
#include "providers/SettingsProviders.h"

#include <QPointer>

namespace tessivane {

ScaleDeviceController::ScaleDeviceController(Registry& registry, QObject* parent)
    : QObject(parent)
    , _registry(registry)
    , _scale(registry.read(scaleServiceProvider)) {
    connect(_scale.get(), &ScaleService::changed, this, &ScaleDeviceController::scaleChanged);
}

bool ScaleDeviceController::canConnect() const {
    return !_scale->isOpen() && _selectedPort.has_value();
}

bool ScaleDeviceController::canDisconnect() const {
    return _scale->isOpen();
}

QCoro::Task<> ScaleDeviceController::refreshPorts() {
    QPointer<ScaleDeviceController> self(this);
    auto loading = _registry.future(settingsProvider);
    const AppSettings settings = co_await loading;
    if (!self) {
        co_return;
    }
    // Listed after the wait for the settings, so the ports are current when the selection is made.
    // The earlier selection is not consulted: a port that was picked but never opened gives way to
    // the saved or the first one.
    _ports = _scale->listPorts();
    // The open port is selected even when the new list lacks it.
    if (_scale->isOpen() && _scale->openPort()) {
        _selectedPort = _scale->openPort();
    } else if (!settings.serialPort.isEmpty() && _ports.contains(settings.serialPort)) {
        _selectedPort = settings.serialPort;
    } else if (!_ports.isEmpty()) {
        _selectedPort = _ports.front();
    } else {
        _selectedPort.reset();
    }
    emit portsChanged();
}

void ScaleDeviceController::selectPort(const QString& port) {
    _selectedPort = port;
    emit selectionChanged();
}

QCoro::Task<> ScaleDeviceController::connectSelected() {
    if (!_selectedPort) {
        co_return;
    }
    QPointer<ScaleDeviceController> self(this);
    Registry& registry = _registry;
    const auto scale = _scale;
    // Copied before the first wait, so the port that is opened, saved and logged stays the same if
    // the operator selects another meanwhile.
    const QString port = *_selectedPort;
    const auto log = registry.read(appLogProvider);
    const L10n l10n = registry.read(l10nProvider);
    try {
        auto loading = registry.future(settingsProvider);
        const AppSettings settings = co_await loading;
        // The threshold is set before opening, so it already applies to the first readings.
        scale->setThresholdGrams(settings.changeThresholdG);
        scale->open(port);
        // Saved only after open() has returned without throwing, so a port that fails to open does
        // not replace the remembered one.
        auto saving =
            registry.read(settingsServiceProvider)->save(settings.copyWith({.serialPort = port}));
        co_await saving;
        registry.invalidate(settingsProvider);
        log->info(l10n.t(QStringLiteral("device.connected")) + QStringLiteral(": ") + port);
    } catch (const std::exception& error) {
        log->error(l10n.t(QStringLiteral("device.connect_fail")) + QStringLiteral(": ") +
                   QString::fromUtf8(error.what()));
        // The log gets the raw error text above; the operator gets the worded one, if the
        // controller still exists.
        if (self) {
            emit failed(formatApiError(error, l10n));
        }
    }
}

void ScaleDeviceController::disconnectScale() {
    _scale->close();
    _registry.read(appLogProvider)
        ->info(_registry.read(l10nProvider).t(QStringLiteral("device.disconnected")));
}

} // namespace tessivane
