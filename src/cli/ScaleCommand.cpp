/*
 * Lists the serial ports, prints live scale readings for a set time, or sets the weight on the
 * simulated scale. runScaleCommand chooses the serial backend and handles "place" itself; the rest
 * goes to runScaleCommandWith, which checks the arguments and drives a ScaleService whose readings
 * reach the output through a signal. Placing a weight and the simulated backend meet in one
 * control file, at the path both are given. Exit codes are 0 for success, 1 when the port or the
 * control file fails, and 2 for bad usage.
 */
#include "cli/ScaleCommand.h"

#include "cli/CliArguments.h"
#include "cli/Usage.h"
#include "core/FormatApiError.h"
#include "core/Scheduler.h"
#include "core/WallDelay.h"
#include "core/WeightUnit.h"
#include "core/platform/SimulatedScaleBackend.h"
#include "core/platform/SystemSerialBackend.h"
#include "services/ScaleService.h"
#include "services/SettingsService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <iomanip>
#include <ostream>

namespace tessivane {

namespace {

// Takes the reading in pounds and derives the gross weight: net 2 and tare 0.5 print a gross of
// 2.500 lb (1.134 kg).
void printReading(std::ostream& out, const WeightReading& r) {
    const double gross = r.net + r.tare;
    const auto kg = [](double pounds) {
        return convertWeight(pounds, WeightUnit::lb, WeightUnit::kg);
    };
    out << std::fixed << std::setprecision(3) << "net " << r.net << " lb (" << kg(r.net)
        << " kg)  tare " << r.tare << " lb (" << kg(r.tare) << " kg)  gross " << gross << " lb ("
        << kg(gross) << " kg)\n";
    // Flushed so that each reading shows at once, even when the output is a pipe.
    out.flush();
}

} // namespace

QCoro::Task<int> runScaleCommand(QStringList args, std::ostream& out, std::ostream& err) {
    std::shared_ptr<SerialBackend> backend = makeSystemSerialBackend();
    // Removing the flag, wherever it stands, keeps the positional checks below simple. The system
    // backend is handed to the simulated one instead of being dropped.
    if (args.removeAll(QStringLiteral("--fake-scale")) > 0) {
        backend = std::make_shared<SimulatedScaleBackend>(
            backend, SimulatedScaleBackend::defaultControlFile());
    }
    // Needs exactly two arguments; "place" with more or fewer falls through and ends in the usage
    // text.
    if (args.value(0) == QLatin1String("place") && args.size() == 2) {
        co_return placeOnSimulatedScale(args[1], SimulatedScaleBackend::defaultControlFile(), out,
                                        err);
    }
    auto running = runScaleCommandWith(std::move(args), out, err, backend);
    co_return co_await running;
}

int placeOnSimulatedScale(const QString& weight, const QString& controlFile, std::ostream& out,
                          std::ostream& err) {
    // Removing a control file that does not exist still counts as an empty scale.
    if (weight == QLatin1String("off")) {
        QFile::remove(controlFile);
        out << "the simulated scale is empty\n";
        return 0;
    }
    bool ok = false;
    const double pounds = weight.toDouble(&ok);
    // The range includes 0 and excludes 100, so 99.9 is taken while 100 and -1 are refused.
    if (!ok || pounds < 0 || pounds >= 100) {
        printUsage(err);
        return 2;
    }
    QDir().mkpath(QFileInfo(controlFile).absolutePath());
    // QSaveFile replaces the target only on commit, so a reader of the control file sees the old
    // weight or the new one, not half a number.
    QSaveFile file(controlFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(pounds)) < 0 ||
        !file.commit()) {
        err << "tessivane-cli: cannot write " << controlFile.toStdString() << '\n';
        return 1;
    }
    out << "placed " << weight.toStdString() << " lb on the simulated scale\n";
    return 0;
}

QCoro::Task<int> runScaleCommandWith(QStringList args, std::ostream& out, std::ostream& err,
                                     std::shared_ptr<SerialBackend> backend) {
    const auto parsed =
        CliArguments::parse(args, {QStringLiteral("--seconds"), QStringLiteral("--threshold-g")});
    // Empty both when parsing failed and when no action was given; neither matches an action
    // below, so parsed is dereferenced only after a match.
    const QString action =
        parsed && !parsed->positional.isEmpty() ? parsed->positional.front() : QString();
    if (action == QLatin1String("list") && parsed->positional.size() == 1 &&
        parsed->options.isEmpty()) {
        for (const QString& port : backend->listPorts()) {
            out << port.toStdString() << '\n';
        }
        co_return 0;
    }
    bool secondsOk = true;
    bool thresholdOk = true;
    const double seconds =
        parsed ? parsed->options.value(QStringLiteral("--seconds"), QStringLiteral("10"))
                     .toDouble(&secondsOk)
               : 0;
    const int threshold =
        parsed ? parsed->options.value(QStringLiteral("--threshold-g"), QStringLiteral("5"))
                     .toInt(&thresholdOk)
               : 0;
    if (action != QLatin1String("read") || parsed->positional.size() != 2 || !secondsOk ||
        !thresholdOk || seconds < 0 || threshold < 0) {
        printUsage(err);
        co_return 2;
    }

    ScaleService scale(std::move(backend), std::make_shared<TimerScheduler>());
    // The threshold and the signal connection are in place before open, so they cover the first
    // reading too.
    scale.setThresholdGrams(threshold);
    QObject::connect(&scale, &ScaleService::reading,
                     [&out](const WeightReading& r) { printReading(out, r); });
    try {
        scale.open(parsed->positional.at(1));
    } catch (const std::exception& error) {
        err << "tessivane-cli: "
            << formatApiError(error, L10n(SettingsService::defaultLanguageFromSystem()))
                   .toStdString()
            << '\n';
        scale.dispose();
        co_return 1;
    }
    // Fractions count down to the millisecond: 1.5 seconds waits 1500 ms. Awaiting leaves the
    // event loop running, which lets readings arrive meanwhile.
    auto listening = wallDelay(std::chrono::milliseconds(static_cast<qint64>(seconds * 1000)));
    co_await listening;
    scale.dispose();
    co_return 0;
}

} // namespace tessivane
