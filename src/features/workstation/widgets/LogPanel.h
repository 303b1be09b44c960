#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;

namespace tessivane {

class ActivityLogController;
class WsPanel;

// The "Data log" card: the activity log newest first on a dark list, with Clear and Export.
class LogPanel : public QWidget {
    Q_OBJECT
public:
    explicit LogPanel(ActivityLogController* controller, QWidget* parent = nullptr);

    QListWidget* list() const { return _list; }

private:
    void _rebuild();
    void _relabel();

    ActivityLogController* _controller;
    WsPanel* _panel;
    QListWidget* _list;
    QPushButton* _clear;
    QPushButton* _exportButton;
};

} // namespace tessivane
