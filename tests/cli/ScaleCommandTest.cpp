/*
 * Drives the scale subcommands through a fake serial backend that the test and the command share,
 * so a test sets what the backend lists, refuses or sends before the command meets it. Exit codes
 * carry the outcome: 0 for success, 1 for a port that will not open, 2 for bad arguments. The
 * simulated scale is tested through its control file instead.
 */
#include "cli/ScaleCommand.h"

#include "support/CliRun.h"
#include "support/FakeSerialBackend.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <sstream>

using namespace tessivane;
using namespace tessivane::test;

namespace {

CliRun scaleCli(const QStringList& args, std::shared_ptr<FakeSerialBackend> backend) {
    return runCli(
        [backend](QStringList a, std::ostream& out, std::ostream& err) {
            return runScaleCommandWith(std::move(a), out, err, backend);
        },
        args);
}

} // namespace

TEST(ScaleCommand, ListsPortsAndPrintsReadings) {
    auto backend = std::make_shared<FakeSerialBackend>();
    backend->listed = {"/dev/ttyUSB0", "/dev/ttyS0"};
    CliRun run = scaleCli({"list"}, backend);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "/dev/ttyUSB0\n/dev/ttyS0\n");

    // The fake port receives its data once it has been opened.
    QTimer::singleShot(0, [backend] {
        // The timer fires once the read command runs an event loop, by which time the port is
        // open. The second line, 0.001 lb heavier, adds no output.
        backend->line->chunks.push_back("+ 1.000 0.500lb\r\n+ 1.001 0.500lb\r\n");
    });
    run = scaleCli({"read", "/dev/ttyUSB0", "--seconds", "0.2"}, backend);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "net 1.000 lb (0.454 kg)  tare 0.500 lb (0.227 kg)  gross 1.500 lb "
                       "(0.680 kg)\n");
}

TEST(ScaleCommand, RefusedPortsAndBadArguments) {
    auto backend = std::make_shared<FakeSerialBackend>();
    backend->listed = {"COM3"};
    backend->refusing = {"COM3"};
    CliRun run = scaleCli({"read", "COM3", "--seconds", "0"}, backend);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("Could not open serial port COM3: Access denied"), std::string::npos)
        << run.err;
    // COM3 still refuses to open, so code 2 for "--seconds x" shows that bad arguments win over
    // the open failure.
    for (const QStringList& args :
         {QStringList{"read"}, QStringList{"read", "COM3", "--seconds", "x"},
          QStringList{"list", "extra"}, QStringList{"watch"}}) {
        EXPECT_EQ(scaleCli(args, backend).code, 2) << args.join(' ').toStdString();
    }
}

TEST(ScaleCommand, PlacesAndTakesOffTheSimulatedWeight) {
    QTemporaryDir dir;
    // The folder "nested" does not exist yet, so placing a weight has to create it.
    const QString control = dir.filePath("nested/sim-scale.txt");
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(placeOnSimulatedScale("2.75", control, out, err), 0);
    QFile file(control);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "2.75");
    file.close();
    EXPECT_EQ(placeOnSimulatedScale("heavy", control, out, err), 2);
    EXPECT_EQ(placeOnSimulatedScale("off", control, out, err), 0);
    EXPECT_FALSE(QFile::exists(control));
}
