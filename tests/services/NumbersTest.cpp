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
    // Each pair is checked in both directions, so the text must read back to the very same double.
    // Whole numbers keep one decimal (12 gives "12.0") and large or small ones never switch to an
    // exponent (1e7 gives "10000000.0").
    for (const auto& [value, text] : shown) {
        EXPECT_EQ(shortestDecimal(value), text);
        EXPECT_EQ(parseDecimal(text), value);
    }
    // 1e999 is well-formed but overflows a double, so it is refused like the spelled-out
    // infinities.
    for (const char* bad : {"inf", "-inf", "nan", "1e999", "12,5", "", "abc"}) {
        EXPECT_EQ(parseDecimal(bad), std::nullopt) << bad;
    }
    EXPECT_EQ(parseDecimal(" 7.5 "), 7.5);
}

TEST(DecimalText, NumbersAsAnOperatorTypesThem) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    struct Case {
        const char* typed;
        std::optional<double> inEnglish;
        std::optional<double> inSpanish;
    };
    // An empty pair of braces means the text is refused. The locale matters only when a single
    // separator is followed by exactly three digits: "1,234" is 1234 in English but 1.234 in
    // Spanish. With both separators the last one is the decimal point, so "1.234,50" is 1234.5 in
    // both, and a repeated separator can only be grouping.
    const std::vector<Case> cases{
        {"12.50", 12.5, 12.5},
        {"12,5", 12.5, 12.5},
        {" 19 ", 19, 19},
        {"1,234.50", 1234.5, 1234.5},
        {"1.234,50", 1234.5, 1234.5},
        {"1,234", 1234, 1.234},
        {"1.234", 1.234, 1234},
        {"1,234,567", 1234567, 1234567},
        {".5", 0.5, 0.5},
        {"0", 0, 0},
        {"24.5019.00", {}, {}},
        {"12,34,5", {}, {}},
        {"1.2,3.4", {}, {}},
        {"-3", {}, {}},
        {"1e400", {}, {}},
        {"nan", {}, {}},
        {"inf", {}, {}},
        {"", {}, {}},
        {".", {}, {}},
        {"12 50", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readTypedNumber(c.typed, english), c.inEnglish) << c.typed;
        EXPECT_EQ(readTypedNumber(c.typed, spanish), c.inSpanish) << c.typed;
    }
    EXPECT_EQ(readTypedWholeNumber("1,000", english), 1000);
    EXPECT_EQ(readTypedWholeNumber("7", english), 7);
    for (const char* bad : {"1.5", "two", "", "-1"}) {
        EXPECT_EQ(readTypedWholeNumber(bad, english), std::nullopt) << bad;
    }
}

TEST(WeightUnit, EveryConversionTheProgramMakes) {
    struct Case {
        double value;
        WeightUnit from;
        WeightUnit to;
        double expected;
    };
    // The factors must stay separate per pair. A pound is 0.453592 kg here, while sixteen ounces
    // at 0.028349523125 kg make 0.45359237 kg, so sending every conversion through kilograms would
    // turn 32 oz into slightly more than 2 lb and fail.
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
    // The value goes in as pounds and the unit names the output: 1.5 * 0.453592 = 0.680388, shown
    // as 0.68.
    EXPECT_EQ(formatWeight(1.5, "kg"), "0.68");
}
