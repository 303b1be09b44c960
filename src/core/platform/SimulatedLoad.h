#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace tessivane {

// What the simulated scale carries, in pounds, at a moment of its life.
class SimulatedLoad {
public:
    // `placed` reads the weight the operator placed by hand (none when nothing is placed).
    explicit SimulatedLoad(std::function<std::optional<double>()> placed = {});

    // The net weight `ms` milliseconds after the scale was switched on: with nothing placed by
    // hand, products come and go by themselves (4 s empty, then a product that settles on its
    // weight within 1.5 s and stays 20 s); a weight placed by hand settles the same way and
    // stays until it is taken off or changed.
    double netAt(qint64 ms);

private:
    std::function<std::optional<double>()> _placed;
    std::optional<double> _manual;
    qint64 _manualSince = 0;
    double _from = 0;
};

// One JK01 frame in pounds ("+ 2.000 0.000lb\r\n").
QByteArray jk01Frame(double net, double tare = 0);

} // namespace tessivane
