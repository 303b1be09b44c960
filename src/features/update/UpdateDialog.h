#pragma once

#include "services/AppUpdateInfo.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tessivane {

class Registry;
class UpdateDialogController;

// The update offer: versions, notes, the forced-update hint, download progress, errors, and
// the "Later" and primary buttons. Its behaviour is the controller's.
class UpdateDialog : public QWidget {
    Q_OBJECT
public:
    UpdateDialog(Registry& registry, AppUpdateInfo info, QWidget* parent = nullptr);

    UpdateDialogController& controller() const { return *_controller; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _redraw();

    Registry& _registry;
    UpdateDialogController* _controller;
    QLabel* _readyHint;
    QProgressBar* _bar;
    QLabel* _progressText;
    QLabel* _error;
    QPushButton* _later;
    QPushButton* _primary;
    bool _probed = false;
};

// Shows the update dialog for `info` over `context`'s window; completes when it closes. A
// click outside closes it unless the update is forced.
QCoro::Task<> showAppUpdateDialog(QWidget* context, Registry& registry, AppUpdateInfo info);

} // namespace tessivane
