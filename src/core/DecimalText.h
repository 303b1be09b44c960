#pragma once

#include <QString>

namespace tessivane {

// The shortest decimal text that reads back to `value`, with at least one digit after the
// point ("12.0", "12.5", "0.1").
QString shortestDecimal(double value);

} // namespace tessivane
