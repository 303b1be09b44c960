/*
 * Exercises the Win32 serial backend against real system ports. One test polls an open port,
 * gathers bytes until a complete frame must be among them and parses it, and is skipped unless the
 * environment names a port. The other opens a port expected to be absent and wants an error with
 * text.
 */
#include "core/platform/windows/Win32SerialBackend.h"
#include "services/Jk01Parser.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace tessivane;

// scripts/run-windows-tests maps a pseudo-terminal to a COM port and writes the frame
// "+ 1.250 0.000lb\r\n" into it over and over, as a scale does.
TEST(WindowsSerial, ReadsAScaleThroughItsComPort) {
    const QString port = qEnvironmentVariable("TESSIVANE_TEST_COM_PORT");
    if (port.isEmpty()) {
        GTEST_SKIP() << "no pseudo-terminal mapped to a COM port (scripts/run-windows-tests "
                        "maps one)";
    }
    Win32SerialBackend backend;
    EXPECT_TRUE(backend.listPorts().contains(port)) << backend.listPorts().join(' ').toStdString();
    const std::unique_ptr<SerialPort> opened = backend.open(port);
    ASSERT_TRUE(opened->isOpen());
    QByteArray seen;
    // Two line ends: the second frame is whole.
    const bool framed = QTest::qWaitFor(
        [&] {
            if (const int waiting = opened->bytesWaiting(); waiting > 0) {
                seen += opened->readNonBlocking(waiting);
            }
            return seen.count("\r\n") >= 2;
        },
        10000);
    // Reading may begin in the middle of a frame, so parsing starts after the first line end. With
    // "0.000lb\r\n+ 1.250 0.000lb\r\n" the line end is at 7, and the slice from 9 begins at "+".
    const qsizetype frame = seen.indexOf("\r\n") + 2;
    const std::optional<Jk01Weight> weight =
        Jk01Parser::tryParse(QByteArrayView(seen).sliced(frame));
    ASSERT_TRUE(weight.has_value())
        << (framed ? "" : "(no two frames in 10 s) ") << seen.toStdString();
    // 1.25 has an exact binary form, so plain equality holds.
    EXPECT_EQ(weight->net, 1.25);
    opened->close();
    EXPECT_FALSE(opened->isOpen());
}

TEST(WindowsSerial, APortThatIsNotThereFailsWithTheSystemsWords) {
    try {
        Win32SerialBackend().open(QStringLiteral("COM199"));
        FAIL() << "opened COM199";
    } catch (const SerialError& error) {
        EXPECT_STRNE(error.what(), "");
    }
}
