#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace tessivane {

class Registry;
class ScaleService;

// What the "Device connection" popup does, without its widgets: lists the serial ports, picks
// one, connects the shared scale to it (remembering it in the settings) and disconnects.
class ScaleDeviceController : public QObject {
    Q_OBJECT
public:
    explicit ScaleDeviceController(Registry& registry, QObject* parent = nullptr);

    const QStringList& ports() const { return _ports; }
    const std::optional<QString>& selectedPort() const { return _selectedPort; }
    const std::shared_ptr<ScaleService>& scale() const { return _scale; }
    bool canConnect() const;
    bool canDisconnect() const;

    // Lists the ports again and selects the open one, else the saved one when it is listed,
    // else the first.
    QCoro::Task<> refreshPorts();
    void selectPort(const QString& port);
    // Opens the selected port and saves it as the settings' serial port.
    QCoro::Task<> connectSelected();
    // The operator's close: no reconnect; the saved port stays for the next start.
    void disconnectScale();

signals:
    // The ports were listed again (and a port selected from them).
    void portsChanged();
    // The operator chose another port.
    void selectionChanged();
    // The scale opened, closed or received readings.
    void scaleChanged();
    // A failed connect, worded for the operator.
    void failed(const QString& message);

private:
    Registry& _registry;
    std::shared_ptr<ScaleService> _scale;
    QStringList _ports;
    std::optional<QString> _selectedPort;
};

} // namespace tessivane
