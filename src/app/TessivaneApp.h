#pragma once

#include "core/RouteMatch.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <optional>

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
    // A new page for a route of the shell; `id` is the workstation's "?id=".
    QWidget* _pageFor(const RouteMatch& match, const std::optional<QString>& id);

    Registry& _registry;
    std::shared_ptr<Router> _router;
    WorkstationBackdrop* _backdrop;
    QPointer<AppShell> _shell;
};

} // namespace tessivane
