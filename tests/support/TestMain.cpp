#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Every test executable runs with an application object (widgets work offscreen) and with
// Qt's test locations, so no test touches the operator's own data folder.
int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("Tessivane"));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
