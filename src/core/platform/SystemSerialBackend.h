#pragma once

#include "core/platform/SerialBackend.h"

#include <memory>

namespace tessivane {

// This machine's serial ports: libserialport, or the Win32 communications API on Windows.
std::shared_ptr<SerialBackend> makeSystemSerialBackend();

} // namespace tessivane
