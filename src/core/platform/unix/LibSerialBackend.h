/*
 * Declares the backend whose open() hands out ports already set to 9600 8N1.
 */
#pragma once

#include "core/platform/SerialBackend.h"

namespace tessivane {

// SerialBackend over libserialport.
class LibSerialBackend : public SerialBackend {
public:
    QStringList listPorts() override;
    std::unique_ptr<SerialPort> open(const QString& name) override;
};

} // namespace tessivane
