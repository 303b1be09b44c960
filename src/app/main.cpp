#include "app/TessivaneApp.h"
#include "core/AppConfig.h"
#include "data/sqlite/SqliteProbe.h"
#include "providers/Registry.h"
#include "theme/WorkstationTheme.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessivane"));
    try {
        tessivane::AppConfig::load();
        tessivane::proveSqliteAvailable();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Tessivane cannot start: %s\n", error.what());
        return 1;
    }
    tessivane::installWorkstationTheme(app);
    // The desktop entry and icon the package installs.
    QGuiApplication::setDesktopFileName(QStringLiteral("tessivane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tessivane.svg")));
    tessivane::Registry registry;
    tessivane::TessivaneApp window(registry);
    window.show();
    return QApplication::exec();
}
