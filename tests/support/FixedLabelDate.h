#pragma once

#include "core/LocationBarcode.h"

namespace tessivane::test {

// Fixes the date printed on location labels for the life of the object.
class FixedLabelDate {
public:
    explicit FixedLabelDate(QDate date)
        : _previous(LocationBarcode::today) {
        LocationBarcode::today = [date] { return date; };
    }
    ~FixedLabelDate() { LocationBarcode::today = _previous; }
    FixedLabelDate(const FixedLabelDate&) = delete;
    FixedLabelDate& operator=(const FixedLabelDate&) = delete;

private:
    std::function<QDate()> _previous;
};

} // namespace tessivane::test
