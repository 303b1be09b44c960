#pragma once

#include <QString>

namespace tessivane {

// The operating system as the vendor cloud names it: "windows", "macos" or "linux".
QString platformName();

} // namespace tessivane
