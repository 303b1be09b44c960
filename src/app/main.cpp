/*
 * Starts the desktop program and runs it until the event loop ends. The command line is read
 * first, then configuration and SQLite are checked, and a failure there ends the program with code
 * 1 before any window exists. The registry is the state that the background work and the window
 * share, so the simulated devices are put into it before either receives it.
 */
#include "app/TessivaneApp.h"
#include "core/AppConfig.h"
#include "core/Router.h"
#include "core/platform/SimulatedScaleBackend.h"
#include "core/platform/SyntheticCameras.h"
#include "core/platform/SystemSerialBackend.h"
#include "data/sqlite/SqliteProbe.h"
#include "providers/BackgroundWork.h"
#include "providers/CameraProviders.h"
#include "providers/Registry.h"
#include "providers/RouterProvider.h"
#include "providers/ScaleProviders.h"
#include "theme/Icons.h"
#include "theme/WorkstationTheme.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
    // Must come before the option parsing and the window, since both need the application object.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessivane"));
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Tessivane listing workstation"));
    options.addHelpOption();
    const QCommandLineOption fakeCameras(
        QStringLiteral("fake-cameras"),
        QStringLiteral("Use two synthetic cameras with a moving test pattern instead of webcams."));
    options.addOption(fakeCameras);
    const QCommandLineOption fakeScale(
        QStringLiteral("fake-scale"),
        QStringLiteral("Add the simulated JK01 scale \"SIM-JK01\" to the serial ports."));
    options.addOption(fakeScale);
    const QCommandLineOption simulateDevices(
        QStringLiteral("simulate-devices"),
        QStringLiteral("Both: synthetic cameras and the simulated scale."));
    options.addOption(simulateDevices);
    const QCommandLineOption openLocation(
        QStringLiteral("open"),
        QStringLiteral("Open this page once signed in (\"/products\", \"/products/new\", "
                       "\"/products/<id>\", \"/?id=<id>\")."),
        QStringLiteral("location"));
    options.addOption(openLocation);
    // Ends the program itself on --help or an unknown option; isSet and value can be asked only
    // after it.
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
    QApplication::setWindowIcon(tessivane::applicationIcon());
    // Declared before the window, which is built on a reference to it, and so destroyed after the
    // window.
    tessivane::Registry registry;
    // Either switch is enough, and giving both replaces the provider just once.
    if (options.isSet(fakeCameras) || options.isSet(simulateDevices)) {
        registry.overrideWith(tessivane::cameraBackendProvider, [](tessivane::Ref&) {
            return std::shared_ptr<tessivane::CameraBackend>(
                std::make_shared<tessivane::SyntheticCameraBackend>());
        });
    }
    if (options.isSet(fakeScale) || options.isSet(simulateDevices)) {
        registry.overrideWith(tessivane::serialBackendProvider, [](tessivane::Ref&) {
            // The simulated backend is handed the system one, so the simulated scale joins the
            // real serial ports, whereas the synthetic cameras take the place of the webcams.
            return std::shared_ptr<tessivane::SerialBackend>(
                std::make_shared<tessivane::SimulatedScaleBackend>(
                    tessivane::makeSystemSerialBackend(),
                    tessivane::SimulatedScaleBackend::defaultControlFile()));
        });
    }
    // The queue and the sales watcher run while the program runs, whichever page is shown.
    tessivane::startBackgroundWork(registry);
    tessivane::TessivaneApp window(registry);
    // The start page is set on the registry's router after the window is built and before it is
    // shown.
    if (options.isSet(openLocation)) {
        registry.read(tessivane::routerProvider)->go(options.value(openLocation));
    }
    window.show();
    return QApplication::exec();
}
