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
    // No frame is shorter.
    static constexpr qsizetype minimumLength = 13;

    static std::optional<Jk01Weight> tryParse(QByteArrayView bytes);
    // How many bytes the frame that `tryParse` found at the start of `bytes` takes up, its
    // terminators included, when the stream carries no line feeds: 17 for a pound frame with
    // its carriage return and line feed, 15 for one without; otherwise 19 when that many
    // bytes are there, else 15. Never more than `bytes` holds.
    static qsizetype frameLength(QByteArrayView bytes);

    static std::optional<Jk01Weight> _tryFixed(QByteArrayView text, bool negative, int netWidth,
                                               int tareWidth);
    // Every character a digit, "." or a space, and at least one digit.
    static bool _looksLikeWeight(QByteArrayView field);
    // The number at the start of the trimmed field ("^[+-]?\d*\.?\d+"), 0 when there is none,
    // negated when `negative` (so zero becomes negative zero).
    static double _parseWeight(QByteArrayView field, bool negative);
};

} // namespace tessivane
