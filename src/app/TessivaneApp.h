#pragma once

#include <QMainWindow>
#include <QPointer>

#include <memory>

namespace tessivane {

class AppShell;
class Registry;
class Router;
class WorkstationBackdrop;

// The main window: shows the page of the router's current location on the backdrop.
class TessivaneApp : public QMainWindow {
    Q_OBJECT
public:
    explicit TessivaneApp(Registry& registry, QWidget* parent = nullptr);

private:
    void showCurrentPage();

    Registry& _registry;
    std::shared_ptr<Router> _router;
    WorkstationBackdrop* _backdrop;
    QPointer<AppShell> _shell;
};

} // namespace tessivane
