#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;

namespace tessivane {

// One weight of the scale card: label, the value in large figures, the unit under it.
class WeightTile : public QFrame {
    Q_OBJECT
public:
    explicit WeightTile(QWidget* parent = nullptr);

    void setWeight(const QString& label, double pounds, const QString& unit);
    QString valueText() const;

protected:
    QLabel* _label;
    QLabel* _value;
    QLabel* _unit;
    QHBoxLayout* _valueRow;
};

// The last change: an arrow and the signed value in green when rising, red when falling,
// grey otherwise.
class ChangeTile : public WeightTile {
    Q_OBJECT
public:
    explicit ChangeTile(QWidget* parent = nullptr);

    void setChange(const QString& label, double changePounds, const QString& unit);
    QString arrowText() const;
    QColor colour() const { return _colour; }

private:
    QLabel* _arrow;
    QColor _colour;
};

} // namespace tessivane
