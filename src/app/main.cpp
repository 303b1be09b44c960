#include "app/TessivaneApp.h"
#include "core/AppConfig.h"
#include "core/platform/SyntheticCameras.h"
#include "data/sqlite/SqliteProbe.h"
#include "providers/CameraProviders.h"
#include "providers/Registry.h"
#include "theme/WorkstationTheme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessivane"));
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Tessivane listing workstation"));
    options.addHelpOption();
    const QCommandLineOption fakeCameras(
        QStringLiteral("fake-cameras"),
        QStringLiteral("Use two synthetic cameras with a moving test pattern instead of webcams."));
    options.addOption(fakeCameras);
    options.process(app);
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
    if (options.isSet(fakeCameras)) {
        registry.overrideWith(tessivane::cameraBackendProvider, [](tessivane::Ref&) {
            return std::shared_ptr<tessivane::CameraBackend>(
                std::make_shared<tessivane::SyntheticCameraBackend>());
        });
    }
    tessivane::TessivaneApp window(registry);
    window.show();
    return QApplication::exec();
}
