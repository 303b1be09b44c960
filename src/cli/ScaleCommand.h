#pragma once

#include <QCoroTask>
#include <QStringList>

#include <iosfwd>
#include <memory>

namespace tessivane {

class SerialBackend;

// `tessivane-cli scale list` prints the serial ports; `tessivane-cli scale read <port>
// [--seconds N] [--threshold-g G]` opens the port through the scale service and prints each
// published reading until the time is up.
QCoro::Task<int> runScaleCommand(QStringList args, std::ostream& out, std::ostream& err);
// The same over a given serial library (tests).
QCoro::Task<int> runScaleCommandWith(QStringList args, std::ostream& out, std::ostream& err,
                                     std::shared_ptr<SerialBackend> backend);

} // namespace tessivane
