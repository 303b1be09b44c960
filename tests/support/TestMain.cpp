#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Every test executable runs with an application object (widgets draw offscreen) and with
// Qt's test locations, so no test touches the operator's own data folder.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("Tessivane"));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
