#include "app/TessivaneApp.h"

#include "app/Router.h"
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
    // The pages themselves arrive with their screens; until then each route shows an empty
    // page on the backdrop.
    _backdrop->setPage(_router->match() ? new QWidget() : nullptr);
}

} // namespace tessivane
