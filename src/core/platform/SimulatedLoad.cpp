/*
 * Computes the weight a simulated scale shows at a given time and formats it as a text frame.
 * netAt() follows a hand-placed weight while there is one and otherwise a fixed cycle of products;
 * both pass through settle(). It remembers the last change, so calls should come with rising
 * times.
 */
#include "core/platform/SimulatedLoad.h"

#include <QString>

#include <array>
#include <cmath>

namespace tessivane {

namespace {

constexpr qint64 kEmptyMs = 4000;
constexpr qint64 kSettleMs = 1500;
constexpr qint64 kHoldMs = 20000;
constexpr std::array<double, 6> kProducts{1.250, 0.350, 2.400, 0.820, 5.100, 3.675};

// From `from` to `to` over the settling time, with a small swing that dies away.
double settle(double from, double to, qint64 sinceMs) {
    if (sinceMs >= kSettleMs) {
        return to;
    }
    // From 0 to 2.4 at 750 ms, t is 0.5: the ramp gives 2.4 * 0.8 = 1.92 and the swing about
    // -0.027, so 1.893 is shown.
    const double t = double(sinceMs) / kSettleMs;
    const double swing = (to - from) * 0.08 * std::sin(t * 12) * (1 - t);
    return from + (to - from) * std::min(1.0, t * 1.6) + swing;
}

} // namespace

SimulatedLoad::SimulatedLoad(std::function<std::optional<double>()> placed)
    : _placed(std::move(placed)) {}

double SimulatedLoad::netAt(qint64 ms) {
    const std::optional<double> placed = _placed ? _placed() : std::nullopt;
    if (placed != _manual) {
        // Whatever the scale showed a moment ago is where the new weight settles from.
        _from = _manual ? settle(_from, *_manual, ms - _manualSince) : 0;
        _manual = placed;
        _manualSince = ms;
    }
    if (_manual) {
        return settle(_from, *_manual, ms - _manualSince);
    }
    // At 52500 ms two cycles of 24000 have passed and 4500 remain, so the third product, 2.400,
    // has been settling for 500 ms.
    const qint64 cycle = kEmptyMs + kHoldMs;
    const qint64 inCycle = ms % cycle;
    if (inCycle < kEmptyMs) {
        return 0;
    }
    const double product = kProducts[std::size_t(ms / cycle) % kProducts.size()];
    return settle(0, product, inCycle - kEmptyMs);
}

QByteArray jk01Frame(double net, double tare) {
    return QStringLiteral("%1%2%3lb\r\n")
        .arg(net < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(std::abs(net), 6, 'f', 3)
        .arg(tare, 6, 'f', 3)
        .toLatin1();
}

} // namespace tessivane
