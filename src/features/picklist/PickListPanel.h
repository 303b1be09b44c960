#pragma once

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tessivane {

class PickListController;
class Registry;

// The "Pick list" popup: the items sold and still on their shelves, by location, each with its
// shelf, SKU, title and sale; a scan field (an item's SKU, or its shelf's label) that picks one;
// "Print pick list", a PDF in the export folder; above the list, the order lines that ask which
// product sold (a button per product), and under it the items taken back (Relist). Its
// behaviour is the controller's.
class PickListPanel : public QWidget {
    Q_OBJECT
public:
    explicit PickListPanel(Registry& registry, QWidget* parent = nullptr);

    PickListController& controller() const { return *_controller; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _showLines();
    void _showQuestions();
    void _showTakenBack();
    void _relabel();

    Registry& _registry;
    PickListController* _controller;
    QLabel* _count;
    QLineEdit* _scan;
    QWidget* _rows;
    QVBoxLayout* _rowsLayout;
    QLabel* _empty;
    QLabel* _questionsTitle;
    QWidget* _questions;
    QVBoxLayout* _questionsLayout;
    QLabel* _takenBackTitle;
    QWidget* _takenBack;
    QVBoxLayout* _takenBackLayout;
    QPushButton* _print;
};

// Opens the pick list over `context`.
QCoro::Task<> showPickListPopup(QWidget* context, Registry& registry);

} // namespace tessivane
