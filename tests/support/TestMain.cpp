#include "support/TemporaryHome.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
// The leak checker of sanitizer builds ignores what the system's sound library and GStreamer
// (with GLib beneath it) keep for the process's life once Qt Multimedia has looked for devices;
// GStreamer's Vulkan device provider leaks its error text from vasprintf, whose stack shows no
// more than that.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libpulse.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgstreamer-1.0.so\n"
           "leak:libgstreamermediaplugin.so\n"
           "leak:__vasprintf_internal\n"
           "leak:libfontconfig.so\n";
}

// The sanitizers' leak check, when the build has one.
extern "C" void __lsan_do_leak_check() __attribute__((weak));
#endif

// Every test executable runs with an application object (widgets draw offscreen) and with
// Qt's test locations and a private preference store, so no test touches the operator's own
// data or preferences.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QStandardPaths::setTestModeEnabled(true);
    // No session bus: tests never reach the operator's own key store (the catalogue keeps its
    // credential key in a file instead).
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Qt Multimedia's FFmpeg backend: the GStreamer one loads modules whose thread-local
    // storage the sanitizers' leak checker cannot walk (it crashes). The program itself keeps
    // Qt's default.
#ifndef Q_OS_WIN
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
#endif
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // A home of this process's own on Unix: test programs run side by side, and one that makes
    // or empties the export folders must not change where another one's files go. Windows reads
    // those folders from the user's registry, which a test changes only while it needs to.
#ifndef Q_OS_WIN
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        qunsetenv(name);
    }
    const tessivane::test::TemporaryHome home;
#endif
    // The data and service tests' second run: each test catalogue on the tests' own PostgreSQL
    // server (support/TestDatabase).
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--catalogue-on-server") == 0) {
            qputenv("TESSIVANE_TEST_CATALOGUE", "server");
        }
    }
    QCoreApplication::setApplicationName(QStringLiteral("Tessivane"));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // The preference store of this test process lives in a folder of its own.
    QTemporaryDir preferences;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, preferences.path());
    const int result = RUN_ALL_TESTS();
    // The leak check runs here, while every thread (GStreamer's among them) is idle, rather
    // than at exit, where a thread ending at that moment can crash the checker.
    QThreadPool::globalInstance()->waitForDone();
#ifndef Q_OS_WIN
    if (__lsan_do_leak_check != nullptr) {
        __lsan_do_leak_check();
    }
#endif
    return result;
}
