#pragma once

#include <QWidget>

namespace tessivane {

// The window background: a diagonal gradient from #667EEA (top left) to #764BA2 (bottom
// right), with one child page drawn on top of it.
class WorkstationBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit WorkstationBackdrop(QWidget* parent = nullptr);

    // Shows `page` (taking ownership) in place of the previous one; null leaves it empty.
    void setPage(QWidget* page);
    QWidget* page() const { return _page; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _page = nullptr;
};

} // namespace tessivane
