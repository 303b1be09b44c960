/*
 * Checks the simulated scale from the load on it to the bytes on its port. jk01Frame must produce
 * frames that Jk01Parser accepts, SimulatedLoad must settle on a weight over time, and the port
 * must deliver whole frames only.
 */
#include "core/platform/SimulatedLoad.h"
#include "core/platform/SimulatedScaleBackend.h"
#include "services/Jk01Parser.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessivane;

// The frames pass the real parser and carry the load as it settles.
TEST(SimulatedScale, FramesParseAndProductsSettleOnTheirWeight) {
    for (const double net : {0.0, 1.25, 12.345, -0.5}) {
        const QByteArray frame = jk01Frame(net, 0.1);
        EXPECT_EQ(frame.size(), 17);
        EXPECT_EQ(Jk01Parser::frameLength(frame), 17);
        const auto parsed = Jk01Parser::tryParse(frame);
        ASSERT_TRUE(parsed) << frame.toStdString();
        EXPECT_DOUBLE_EQ(parsed->net, net);
        EXPECT_DOUBLE_EQ(parsed->tare, 0.1);
    }

    // Without a callback the load follows its own cycle over the given milliseconds: empty, 1.25
    // once settled, empty again, then a different weight.
    SimulatedLoad cycling;
    EXPECT_EQ(cycling.netAt(1000), 0);
    EXPECT_NE(cycling.netAt(4500), 1.25); // still settling
    EXPECT_EQ(cycling.netAt(6000), 1.25);
    EXPECT_EQ(cycling.netAt(23000), 1.25);
    EXPECT_EQ(cycling.netAt(25000), 0);
    EXPECT_EQ(cycling.netAt(30000), 0.35);

    std::optional<double> placed;
    SimulatedLoad byHand([&] { return placed; });
    placed = 2.5;
    // The result is ignored; the call lets the load see the new weight at 10000, so that it has
    // settled by 12000.
    byHand.netAt(10000);
    EXPECT_EQ(byHand.netAt(12000), 2.5);
    EXPECT_EQ(byHand.netAt(60000), 2.5);
    placed = 0.75;
    EXPECT_NE(byHand.netAt(60100), 0.75);
    EXPECT_EQ(byHand.netAt(62000), 0.75);
}

TEST(SimulatedScale, ThePortIsListedFirstAndSendsTenFramesASecond) {
    QTemporaryDir dir;
    SimulatedScaleBackend backend(nullptr, dir.filePath("sim-scale.txt"));
    EXPECT_EQ(backend.listPorts(), QStringList{"SIM-JK01"});
    EXPECT_THROW(backend.open("COM1"), SerialError);
    const auto port = backend.open("SIM-JK01");
    QTest::qWait(250);
    const QByteArray bytes = port->readNonBlocking(port->bytesWaiting());
    // At ten frames a second, 250 ms hold at least two frames, or 34 bytes. A slow machine may
    // collect more, but no partial frame.
    EXPECT_GE(bytes.size(), 2 * 17);
    EXPECT_EQ(bytes.size() % 17, 0);
    EXPECT_TRUE(Jk01Parser::tryParse(bytes));
    port->close();
    EXPECT_FALSE(port->isOpen());
}
