#pragma once

#include "core/platform/SerialBackend.h"

#include <QString>

#include <memory>

namespace tessivane {

// The serial library with one extra port, "SIM-JK01": a JK01 scale that sends ten frames a
// second of a SimulatedLoad. Every other port is the real library's. The weight placed by hand
// is read from the file `controlFile` (a number of pounds; no file or an empty one means
// nothing is placed), so `tessivane-cli dev scale-place` changes it while the program runs.
class SimulatedScaleBackend : public SerialBackend {
public:
    static inline const QString portName = QStringLiteral("SIM-JK01");

    SimulatedScaleBackend(std::shared_ptr<SerialBackend> real, QString controlFile);

    QStringList listPorts() override;
    std::unique_ptr<SerialPort> open(const QString& name) override;

    // Where the weight placed by hand is kept: "sim-scale.txt" in the application-support
    // folder.
    static QString defaultControlFile();

private:
    std::shared_ptr<SerialBackend> _real;
    QString _controlFile;
};

} // namespace tessivane
