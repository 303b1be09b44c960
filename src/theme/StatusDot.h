#pragma once

#include <QColor>
#include <QWidget>

namespace tessivane {

// A round state light: a dot of `diameter` pixels in its colour, optionally with a soft glow
// of the same colour around it (3 px wider on every side).
class StatusDot : public QWidget {
    Q_OBJECT
public:
    explicit StatusDot(int diameter, bool glow = false, QWidget* parent = nullptr);

    void setColour(const QColor& colour);
    const QColor& colour() const { return _colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _diameter;
    bool _glow;
    QColor _colour;
};

} // namespace tessivane
