#pragma once

#include <QCoroTask>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace tessivane {

class Registry;
class ScaleDeviceController;
class StatusDot;
class WsActionButton;

// The "Device connection" popup: choose the scale's serial port, connect, disconnect, and
// watch the traffic counters. Its behaviour is the controller's.
class ScaleDevicePanel : public QWidget {
    Q_OBJECT
public:
    explicit ScaleDevicePanel(Registry& registry, QWidget* parent = nullptr);

    ScaleDeviceController& controller() const { return *_controller; }

private:
    // Fills the drop-down from the last enumeration, then updates the rest.
    void _showPorts();
    // Buttons, status and counters; runs on every change of the scale, so the drop-down stays
    // as it is (an open list is not reset by incoming readings).
    void _rebuild();

    Registry& _registry;
    ScaleDeviceController* _controller;
    QLabel* _caption;
    QComboBox* _portBox;
    QPushButton* _refresh;
    WsActionButton* _connectButton;
    WsActionButton* _disconnectButton;
    StatusDot* _statusDot;
    QLabel* _status;
    QLabel* _counters;
    QLabel* _protocol;
};

// Opens the panel in the standard popup; completes when the popup closes.
QCoro::Task<> showScaleDevicePopup(QWidget* context, Registry& registry);

} // namespace tessivane
