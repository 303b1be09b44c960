#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <iosfwd>
#include <memory>

namespace tessivane {

class SerialBackend;

// `tessivane-cli scale list` prints the serial ports; `tessivane-cli scale read <port>
// [--seconds N] [--threshold-g G]` opens the port through the scale service and prints each
// published reading until the time is up; `--fake-scale` adds the simulated "SIM-JK01".
// `tessivane-cli scale place <pounds>|off` puts a weight on the simulated scale or takes it
// off.
QCoro::Task<int> runScaleCommand(QStringList args, std::ostream& out, std::ostream& err);
// The same over a given serial library (tests).
QCoro::Task<int> runScaleCommandWith(QStringList args, std::ostream& out, std::ostream& err,
                                     std::shared_ptr<SerialBackend> backend);
// Writes the weight placed on the simulated scale into its control file ("off" removes it).
int placeOnSimulatedScale(const QString& weight, const QString& controlFile, std::ostream& out,
                          std::ostream& err);

} // namespace tessivane
