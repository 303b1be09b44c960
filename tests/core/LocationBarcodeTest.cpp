/*
 * Checks the format of location codes, the dated values built from them, and the Code 128 symbols.
 * FixedLabelDate pins the date, so the month and day in front of each value do not depend on the
 * day the tests run.
 */
#include "core/LocationBarcode.h"

#include "core/Code128.h"
#include "support/FixedLabelDate.h"

#include <gtest/gtest.h>

using namespace tessivane;
using tessivane::test::FixedLabelDate;

TEST(LocationCode, LetterAndThreeDigitsAfterTrimming) {
    const std::pair<const char*, bool> cases[] = {
        {" a002 ", true}, {"Z999", true},  {"A000\t", true}, {"A02", false},  {"A0002", false},
        {"AB02", false},  {"002A", false}, {"", false},      {"Ä002", false}, {"A0 2", false},
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(LocationBarcode::isValidCode(QString::fromUtf8(text)), valid) << text;
    }
}

TEST(OnDate, LocationAndBatchValues) {
    {
        // The inner block ends this fixed date before the next one is set up.
        const FixedLabelDate january(QDate(2026, 1, 3));
        EXPECT_EQ(LocationBarcode::datePrefix(), "0103");
        // The code is trimmed and upper-cased before the date goes in front.
        EXPECT_EQ(LocationBarcode::locationValue("  b017 "), "0103-B017");
    }
    const FixedLabelDate may(QDate(2026, 5, 14));
    EXPECT_EQ(LocationBarcode::batchValues("A002", 3),
              QStringList({"0514-A002-0001", "0514-A002-0002", "0514-A002-0003"}));
    EXPECT_TRUE(LocationBarcode::batchValues("A002", 0).isEmpty());
    EXPECT_TRUE(LocationBarcode::batchValues("A002", -3).isEmpty());
    // Numbers are padded to four digits but not limited to them, so the 10000th value grows to
    // five.
    const QStringList wide = LocationBarcode::batchValues("A002", 10000);
    EXPECT_EQ(wide[9998], "0514-A002-9999");
    EXPECT_EQ(wide[9999], "0514-A002-10000");
}

TEST(Code128, BarsFillTheSymbolAndForeignTextIsRefused) {
    const Code128Bars symbol = encodeCode128("0514-A002-0001");
    ASSERT_FALSE(symbol.bars.isEmpty());
    // Every start pattern opens with a two-module bar, the stop pattern closes with one, and
    // the symbols between are 11 modules each, the stop 13.
    EXPECT_EQ(symbol.bars.front().start, 0);
    EXPECT_EQ(symbol.bars.front().width, 2);
    // The module count ends with the last bar, so it contains no quiet zone.
    EXPECT_EQ(symbol.bars.back().start + symbol.bars.back().width, symbol.modules);
    EXPECT_EQ((symbol.modules - 13) % 11, 0);
    EXPECT_THROW(encodeCode128(QString::fromUtf8("A\u4e2d")), std::runtime_error);
}
