// Numbers as the forms and the stores read and write them (the core helpers the services use).
#include "core/DecimalText.h"
#include "core/WeightUnit.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tessivane;

TEST(DecimalText, PlainDigitsBothWays) {
    const std::vector<std::pair<double, QString>> shown{
        {12, "12.0"},        {12.5, "12.5"},     {0.1, "0.1"},    {100000, "100000.0"},
        {1e7, "10000000.0"}, {0.0001, "0.0001"}, {-3.25, "-3.25"}};
    for (const auto& [value, text] : shown) {
        EXPECT_EQ(shortestDecimal(value), text);
        EXPECT_EQ(parseDecimal(text), value);
    }
    for (const char* bad : {"inf", "-inf", "nan", "1e999", "12,5", "", "abc"}) {
        EXPECT_EQ(parseDecimal(bad), std::nullopt) << bad;
    }
    EXPECT_EQ(parseDecimal(" 7.5 "), 7.5);
}

TEST(WeightUnit, EveryConversionTheProgramMakes) {
    struct Case {
        double value;
        WeightUnit from;
        WeightUnit to;
        double expected;
    };
    const std::vector<Case> cases{
        {1, WeightUnit::lb, WeightUnit::kg, 0.453592},
        {1, WeightUnit::lb, WeightUnit::oz, 16},
        {1, WeightUnit::lb, WeightUnit::g, 453.592},
        {32, WeightUnit::oz, WeightUnit::lb, 2},
        {32, WeightUnit::oz, WeightUnit::kg, 32 * 0.028349523125},
        {1, WeightUnit::kg, WeightUnit::oz, 1 / 0.028349523125},
        {453.592, WeightUnit::g, WeightUnit::lb, 1},
        {1.5, WeightUnit::kg, WeightUnit::g, 1500},
        {2.5, WeightUnit::kg, WeightUnit::kg, 2.5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(convertWeight(c.value, c.from, c.to), c.expected)
            << weightUnitName(c.from).toStdString() << " -> " << weightUnitName(c.to).toStdString();
    }
    EXPECT_EQ(weightUnitNamed("oz"), WeightUnit::oz);
    EXPECT_EQ(weightUnitNamed("lbs"), std::nullopt);
    EXPECT_EQ(productWeightUnit("oz"), WeightUnit::lb);
    EXPECT_EQ(formatWeight(1.5, "kg"), "0.68");
}
