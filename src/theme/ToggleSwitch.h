#pragma once

#include <QAbstractButton>

namespace tessivane {

// An on/off switch: a rounded track (blue when on, grey when off) with a white knob.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tessivane
