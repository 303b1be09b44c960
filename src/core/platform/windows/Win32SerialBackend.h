#pragma once

#include "core/platform/SerialBackend.h"

namespace tessivane {

// SerialBackend over the Win32 communications API: ports are the COMn devices.
class Win32SerialBackend : public SerialBackend {
public:
    QStringList listPorts() override;
    std::unique_ptr<SerialPort> open(const QString& name) override;
};

} // namespace tessivane
