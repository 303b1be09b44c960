#pragma once

#include <QWidget>

namespace tessivane {

class Spinner;

// A translucent white layer (20 %) with a turning progress ring that covers its parent and
// takes every click while shown. It follows the parent's size.
class BusyOverlay : public QWidget {
    Q_OBJECT
public:
    explicit BusyOverlay(QWidget* parent);

    void setBusy(bool busy);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _fit();

    Spinner* _ring;
};

} // namespace tessivane
