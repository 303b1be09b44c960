/*
 * Tests ScaleService without hardware or real time. Bytes reach it either directly through
 * _ingest, for framing and thresholds, or from a fake serial line that is polled when the manual
 * scheduler fires. The scheduler also holds the reconnect timers, so a test reads the next delay
 * first and then fires it. Log messages are collected by the fixture in the order they are
 * emitted.
 */
#include "services/ScaleService.h"

#include "core/AppError.h"
#include "support/Await.h"
#include "support/FakeSerialBackend.h"
#include "support/ManualScheduler.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

class Scale : public ::testing::Test {
protected:
    void SetUp() override {
        backend->listed = {"COM3"};
        QObject::connect(&scale, &ScaleService::logMessage, [this](const QString& m, bool e) {
            log.push_back({m, e});
        });
        scale.setL10n(L10n("en"));
    }

    // The delay of the reconnect that is due next (polls run every 40 ms and are skipped).
    std::optional<milliseconds> nextReconnect() const {
        // Searched from the newest entry backwards. Polls are told apart by their delay alone, so
        // a reconnect delay below one second would be missed.
        for (auto it = scheduler->pending.rbegin(); it != scheduler->pending.rend(); ++it) {
            if (it->delay >= seconds(1)) {
                return it->delay;
            }
        }
        return std::nullopt;
    }
    // Fires everything pending, as the clock would.
    void tick() { scheduler->runAll(); }

    std::shared_ptr<FakeSerialBackend> backend = std::make_shared<FakeSerialBackend>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    // Must stay below the backend and the scheduler, since members are initialised in order of
    // declaration and this one takes both.
    ScaleService scale{backend, scheduler};
    std::vector<std::pair<QString, bool>> log;
};

} // namespace

TEST_F(Scale, FramesAcrossPollsLinesAndWideText) {
    QSignalSpy changes(&scale, &ScaleService::changed);
    QSignalSpy readings(&scale, &ScaleService::reading);
    // Eleven bytes are not a whole frame, so they wait in the buffer until the next call completes
    // them.
    scale._ingest("+ 1.250 0.0");
    EXPECT_EQ(scale.packetCount(), 0);
    scale._ingest("00lb\r\n");
    EXPECT_EQ(scale.packetCount(), 1);
    EXPECT_EQ(scale.latest(), (WeightReading{1.25, 0}));

    changes.clear();
    scale._ingest("+ 2.000 0.000lb\r\n+ 3.000 0.000lb\r\n");
    EXPECT_EQ(scale.packetCount(), 3);
    // Two frames in one call give two readings but a single change signal.
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(readings.size(), 3);

    // The two stray characters are skipped and the frame after them is still read.
    scale._ingest("xx+ 4.000 0.000lb\r\n");
    EXPECT_EQ(scale.latest()->net, 4.0);
    scale._ingest("+ 4.000 0.\n"); // 12 bytes with the line feed
    // The line feed ends the short line, so it is dropped and cannot merge with the next frame.
    EXPECT_EQ(scale.packetCount(), 4);

    QByteArray wide;
    // Puts a zero after each byte, as text sent in two-byte characters would arrive. The next
    // checks show that such zeros are removed, while a lone zero in other data is kept.
    for (char c : QByteArray("+ 5.000 0.000lb\r\n")) {
        wide.append(c).append('\0');
    }
    EXPECT_EQ(ScaleService::_normalizeBytes(wide), "+ 5.000 0.000lb\r\n");
    EXPECT_EQ(ScaleService::_normalizeBytes(QByteArray("+\0a", 3)), QByteArray("+\0a", 3));
    scale._ingest(wide);
    EXPECT_EQ(scale.latest()->net, 5.0);
    // Counts raw bytes as received: both halves of the first frame, two frames of 17, the frame
    // with two stray characters, the short line, and the wide text with its zeros.
    EXPECT_EQ(scale.byteCount(), 11 + 6 + 34 + 19 + 11 + wide.size());
    EXPECT_TRUE(log.empty());
}

TEST_F(Scale, GarbageWarnsOnceAndIsConsumed) {
    scale._ingest(QByteArray(30, 'x'));
    // Unreadable input must not pile up; only a tail too short for a frame may remain.
    EXPECT_LT(scale.bufferedBytes(), 13);
    scale._ingest(QByteArray(30, 'y'));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], std::make_pair(QString("Unrecognized scale frame"), true));
}

TEST_F(Scale, ThresholdDecidesWhatIsPublished) {
    QSignalSpy readings(&scale, &ScaleService::reading);
    scale._ingest("+ 1.000 0.000lb\r\n");
    scale._ingest("+ 1.010 0.000lb\r\n"); // 4.5 g
    EXPECT_EQ(readings.size(), 1);
    EXPECT_EQ(scale.latest()->net, 1.010);
    EXPECT_EQ(scale.lastChange(), 0);
    scale._ingest("+ 1.012 0.000lb\r\n"); // 5.4 g from the last published
    // The change is measured from the last published reading. Compared with the latest one, 1.010,
    // it would be only 0.002 lb and the weight could creep without ever being published.
    EXPECT_EQ(readings.size(), 2);
    EXPECT_NEAR(scale.lastChange(), 0.012, 1e-12);

    scale.setThresholdGrams(10);
    EXPECT_DOUBLE_EQ(scale.thresholdLb(), 0.022046244201837775);
    scale.setThresholdGrams(0);
    scale._ingest("+ 1.012 0.000lb\r\n");
    // With a threshold of 0 even an unchanged weight is published.
    EXPECT_EQ(readings.size(), 3);
}

TEST_F(Scale, OpenPollAndReconnectAfterAnUnplug) {
    scale.open("COM3");
    EXPECT_TRUE(scale.isOpen());
    EXPECT_EQ(log.back().first, "Scale opened COM3 @ 9600 8N1");
    backend->line->chunks.push_back("+ 1.500 0.000lb\r\n");
    tick();
    EXPECT_EQ(scale.latest()->net, 1.5);

    backend->line->unplugged = true;
    // The port also vanishes from the list, so each retry finds nothing to open and only schedules
    // the next one.
    backend->listed.clear();
    tick();
    EXPECT_FALSE(scale.isOpen());
    EXPECT_EQ(log.back(), std::make_pair(QString("Scale read failed: device disconnected"), true));
    std::vector<milliseconds> delays;
    for (int i = 0; i < 6; ++i) {
        // The delay has to be read before the tick, which fires that timer and replaces it with
        // the following one.
        delays.push_back(*nextReconnect());
        tick();
    }
    EXPECT_EQ(delays, (std::vector<milliseconds>{seconds(2), seconds(5), seconds(10), seconds(20),
                                                 seconds(30), seconds(30)}));
    backend->listed = {"COM3"};
    tick();
    EXPECT_TRUE(scale.isOpen());
    // Success resets the back-off and clears the error, but the last weight stays on display.
    EXPECT_EQ(scale.reconnectAttempt(), 0);
    EXPECT_EQ(scale.lastError(), std::nullopt);
    EXPECT_EQ(scale.latest()->net, 1.5);
}

TEST_F(Scale, AListedPortThatRefusesAdvancesTheBackOffByTwo) {
    backend->refusing = {"COM3"};
    try {
        scale.open("COM3");
        FAIL() << "opened";
    } catch (const AppError& e) {
        EXPECT_EQ(e.code(), "open_port_failed:COM3:Access denied");
    }
    EXPECT_EQ(scale.lastError(), "open_port_failed:COM3:Access denied");
    std::vector<milliseconds> delays;
    for (int i = 0; i < 4; ++i) {
        delays.push_back(*nextReconnect());
        tick();
    }
    EXPECT_EQ(delays,
              (std::vector<milliseconds>{seconds(2), seconds(10), seconds(30), seconds(30)}));
}

TEST_F(Scale, OperatorCloseStopsEverythingAndAutoConnectNeedsAListedPort) {
    scale.open("COM3");
    scale.close(ScaleCloseReason::internal);
    // An internal close remembers the port; the operator's close, which is the default, forgets
    // it.
    EXPECT_EQ(scale.preferredPort(), "COM3");
    scale.open("COM3");
    scale.close();
    EXPECT_EQ(scale.preferredPort(), std::nullopt);
    // Drops timers left from the earlier opens, so that a reconnect found below could only come
    // from tryAutoConnect.
    scheduler->pending.clear();
    backend->listed.clear();
    EXPECT_FALSE(await(scale.tryAutoConnect("COM9")));
    EXPECT_EQ(nextReconnect(), std::nullopt);
    backend->listed = {"COM3"};
    EXPECT_TRUE(await(scale.tryAutoConnect("COM3")));
    EXPECT_TRUE(await(scale.tryAutoConnect("COM3")));
    // Two calls to open and one automatic connect: the second tryAutoConnect finds the port
    // already open and does not open it again.
    EXPECT_EQ(backend->openAttempts, 3);
}
