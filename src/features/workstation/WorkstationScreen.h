#pragma once

#include <QCoroTask>
#include <QWidget>

namespace tessivane {

class Registry;
class ScalePanel;

// The page of "/". So far it holds the bottom row with the weight card and the data log; the
// capture panels and the product form join it as they are built.
class WorkstationScreen : public QWidget {
    Q_OBJECT
public:
    explicit WorkstationScreen(Registry& registry, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> _loadWeightUnit();

    Registry& _registry;
    QWidget* _bottomRow;
    ScalePanel* _scalePanel;
};

} // namespace tessivane
