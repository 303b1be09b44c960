#pragma once

#include <QList>
#include <QString>

namespace tessivane {

// A Code 128 symbol as dark bars on a row of modules, without quiet zones or text.
struct Code128Bars {
    struct Bar {
        int start = 0;
        int width = 0;
    };
    int modules = 0;
    QList<Bar> bars;
};

// Encodes a value with zint (Latin-1 text). Fails with a runtime_error that gives zint's
// reason, for example for characters outside Latin-1.
Code128Bars encodeCode128(const QString& value);

} // namespace tessivane
