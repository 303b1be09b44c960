#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tessivane {

class ScaleStatusController;
class WsActionButton;
class WsPanel;
class ChangeTile;
class ElidedLabel;
class StatusDot;
class WeightTile;

// The "Weight data" card: connection state, the latest net, tare and gross weight and the last
// change in the operator's unit, and "Apply weight", which hands the net weight over.
class ScalePanel : public QWidget {
    Q_OBJECT
public:
    // `unit` is "lb" or "kg".
    ScalePanel(ScaleStatusController* status, QString unit, QWidget* parent = nullptr);

    void setUnit(const QString& unit);

signals:
    // "Apply weight": the latest net weight, converted to the unit.
    void weightApplied(double weight);
    // "Device": the operator wants the scale's connection popup.
    void deviceRequested();

private:
    void _applyWeight();
    void _rebuild();

    ScaleStatusController* _status;
    QString _unit;
    WsPanel* _panel;
    StatusDot* _dot;
    QLabel* _state;
    QPushButton* _device;
    WeightTile* _net;
    WeightTile* _tare;
    WeightTile* _gross;
    ChangeTile* _change;
    ElidedLabel* _error;
    WsActionButton* _apply;
};

} // namespace tessivane
