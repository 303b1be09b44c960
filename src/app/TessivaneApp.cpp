/*
 * Turns the router's location into the page the main window shows. Each location change runs
 * showCurrentPage, which either puts a bare page on the backdrop or hands a page to the shell
 * shared by the signed-in routes. Pages get the registry, so the window passes them no other state
 * than an id from the location.
 */
#include "app/TessivaneApp.h"

#include "core/Router.h"
#include "features/auth/LoginScreen.h"
#include "features/products/ProductEditScreen.h"
#include "features/products/ProductListScreen.h"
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
    // The signal reports later changes, so the direct call below is what shows the starting
    // location.
    connect(_router.get(), &Router::locationChanged, this, &TessivaneApp::showCurrentPage);
    showCurrentPage();
}

void TessivaneApp::showCurrentPage() {
    const auto& match = _router->match();
    if (!match) {
        // Clearing the QPointer deletes nothing, it just forgets the shell. A shell still alive at
        // the next route would otherwise pass the isNull test and be used again.
        _shell.clear();
        _backdrop->setPage(nullptr);
        return;
    }
    if (match->route == Route::login) {
        _shell.clear();
        _backdrop->setPage(new LoginScreen(_registry));
        return;
    }
    // Every other route sits in one shell that lives until sign-out.
    if (_shell.isNull()) {
        _shell = new AppShell(_registry);
        _backdrop->setPage(_shell);
    }
    // A missing id is none, while "/?id=" gives an empty string.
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
    _shell->showPage(_pageFor(*match, id), _router->location());
}

QWidget* TessivaneApp::_pageFor(const RouteMatch& match, const std::optional<QString>& id) {
    switch (match.route) {
    case Route::products:
        return new ProductListScreen(_registry);
    case Route::productNew:
        return new ProductEditScreen(_registry, std::nullopt);
    case Route::productEdit:
        return new ProductEditScreen(_registry, match.pathParams.value(QStringLiteral("id")));
    case Route::login:
    case Route::workstation:
        break;
    }
    // The workstation is also the answer for a route the switch does not list. Login never gets
    // here, because showCurrentPage has already returned for it.
    return new WorkstationScreen(_registry, id);
}

} // namespace tessivane
