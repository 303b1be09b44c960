#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace tessivane {

// One JK01 frame: net (signed by the frame) and tare, as the frame writes them.
struct Jk01Weight {
    double net = 0;
    double tare = 0;

    bool operator==(const Jk01Weight&) const = default;
};

// Parses one candidate JK01 frame; the bytes may run past the frame's end. Pure and stateless;
// anything that is not a frame yields nothing.
class Jk01Parser {
public:
    static std::optional<Jk01Weight> tryParse(QByteArrayView bytes);

    static std::optional<Jk01Weight> _tryFixed(QByteArrayView text, bool negative, int netWidth,
                                               int tareWidth);
    // Every character a digit, "." or a space, and at least one digit.
    static bool _looksLikeWeight(QByteArrayView field);
    // The number at the start of the trimmed field ("^[+-]?\d*\.?\d+"), 0 when there is none,
    // negated when `negative` (so zero becomes negative zero).
    static double _parseWeight(QByteArrayView field, bool negative);
};

} // namespace tessivane
