#include "app/TessivaneApp.h"

#include "core/Router.h"
#include "features/auth/LoginScreen.h"
#include "features/shell/AppShell.h"
#include "features/workstation/WorkstationScreen.h"
#include "providers/Registry.h"
#include "providers/RouterProvider.h"
#include "theme/WorkstationBackdrop.h"

#include <QLocale>

namespace tessivane {

TessivaneApp::TessivaneApp(Registry& registry, QWidget* parent)
    : QMainWindow(parent)
    , _registry(registry)
    , _router(registry.read(routerProvider))
    , _backdrop(new WorkstationBackdrop(this)) {
    setWindowTitle(QStringLiteral("Tessivane"));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setCentralWidget(_backdrop);
    resize(1280, 800);
    connect(_router.get(), &Router::locationChanged, this, &TessivaneApp::showCurrentPage);
    showCurrentPage();
}

void TessivaneApp::showCurrentPage() {
    const auto& match = _router->match();
    if (!match) {
        _shell.clear();
        _backdrop->setPage(nullptr);
        return;
    }
    if (match->route == Route::login) {
        _shell.clear();
        _backdrop->setPage(new LoginScreen(_registry));
        return;
    }
    // Every other route sits in one shell that lives until sign-out; the pages themselves
    // arrive with their screens, until then each route shows an empty page.
    if (_shell.isNull()) {
        _shell = new AppShell(_registry);
        _backdrop->setPage(_shell);
    }
    const std::optional<QString> id = match->queryParams.contains(QStringLiteral("id"))
                                          ? std::optional(match->queryParams.value("id"))
                                          : std::nullopt;
    if (match->route == Route::workstation) {
        // The workstation stays when only its product changes.
        if (auto* workstation = qobject_cast<WorkstationScreen*>(_shell->page())) {
            workstation->setRouteId(id);
            _shell->showPage(workstation, _router->location());
            return;
        }
    }
    QWidget* page = match->route == Route::workstation
                        ? static_cast<QWidget*>(new WorkstationScreen(_registry, id))
                        : new QWidget();
    _shell->showPage(page, _router->location());
}

} // namespace tessivane
