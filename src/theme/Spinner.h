#pragma once

#include <QWidget>

class QTimer;

namespace tessivane {

// A turning blue progress ring of a fixed diameter; it turns only while shown.
class Spinner : public QWidget {
    Q_OBJECT
public:
    Spinner(int diameter, qreal stroke, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* _timer;
    qreal _stroke;
    int _angle = 0;
};

} // namespace tessivane
