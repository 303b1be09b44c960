#pragma once

#include <QString>

namespace tessivane {

// Orders two version texts ("v1.10.0", "2.4.0-beta"): -1, 0 or 1. Each is cut at ".", "+" and
// "-" (a leading "v" dropped) and compared number by number; a piece that is no number counts
// as 0, a missing one too.
int compareVersions(const QString& a, const QString& b);

} // namespace tessivane
