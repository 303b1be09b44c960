#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tessivane {

class Registry;
class WsActionButton;
class WsPanel;
class _ChangeTile;
class _WeightTile;

// The "Weight data" card: connection state, the latest net, tare and gross weight and the last
// change in the operator's unit, and "Apply weight", which hands the net weight over.
class ScalePanel : public QWidget {
    Q_OBJECT
public:
    // `unit` is "lb" or "kg"; `onApplyWeight` receives the net weight converted to it.
    ScalePanel(Registry& registry, QString unit, std::function<void(double)> onApplyWeight,
               QWidget* parent = nullptr);

    void setUnit(const QString& unit);
    void _applyWeight();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _rebuild();
    // The error line, cut with an ellipsis to the width it has.
    void _showError();

    Registry& _registry;
    QString _unit;
    std::function<void(double)> _onApplyWeight;
    WsPanel* _panel;
    QLabel* _dot;
    QLabel* _status;
    QPushButton* _device;
    _WeightTile* _net;
    _WeightTile* _tare;
    _WeightTile* _gross;
    _ChangeTile* _change;
    QLabel* _error;
    WsActionButton* _apply;
    QString _errorText;
};

} // namespace tessivane
