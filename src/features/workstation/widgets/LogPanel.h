#pragma once

#include <QCoroTask>
#include <QWidget>

class QListWidget;
class QPushButton;

namespace tessivane {

class Registry;
class WsPanel;

// The "Data log" card: the activity log newest first on a dark list, with Clear and Export.
class LogPanel : public QWidget {
    Q_OBJECT
public:
    explicit LogPanel(Registry& registry, QWidget* parent = nullptr);

    QListWidget* list() const { return _list; }

private:
    void _rebuild();
    void _relabel();
    QCoro::Task<> _export();

    Registry& _registry;
    WsPanel* _panel;
    QListWidget* _list;
    QPushButton* _clear;
    QPushButton* _exportButton;
};

} // namespace tessivane
