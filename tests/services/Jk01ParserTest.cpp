#include "services/Jk01Parser.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tessivane;

namespace {

// Frames are written with "_" for each space.
QByteArray frame(const char* text) {
    return QByteArray(text).replace('_', ' ');
}

} // namespace

TEST(Jk01Parser, FramesAsATable) {
    struct Case {
        const char* frame;
        std::optional<Jk01Weight> expected;
    };
    const std::vector<Case> cases{
        {"+_1.250_0.000lb\r\n", Jk01Weight{1.25, 0}},
        {"-__0.50__0.10lb", Jk01Weight{-0.5, 0.1}},
        {"+__1.250__0.000kg", Jk01Weight{1.25, 0}},
        {"+_1.250_0.0A0lb\r\n", std::nullopt},    // lb layout is final: no loose fallback
        {"+0001.25_ABCDEF", Jk01Weight{1.25, 0}}, // loose layout
        {"+0001.25_ABCDE", std::nullopt},         // 14 characters, no marker
        {"+_1.250_0.00", std::nullopt},           // 12 bytes
        {"_+_1.250_0.000lb", std::nullopt},       // no leading sign
        {"1_1.250_0.000lb", std::nullopt},
        {"+_______0.000lb", std::nullopt},         // net of spaces only
        {"+_..____0.000lb", std::nullopt},         // spaces and points only
        {"+_1.2.3_0.000lb", Jk01Weight{1.2, 0}},   // field test passes, reads 1.2
        {"+_1.250_0.000LB_", Jk01Weight{1.25, 0}}, // upper-case marker: loose layout
        {"+lb1.25__0.000kg", std::nullopt},        // stray lb: kg rule, letters fail
        {"+_1.250_0.000lb+_2.000_0.000lb", Jk01Weight{1.25, 0}},
        {"+___.5__0.000lb", Jk01Weight{0.5, 0}},
        {"+___5.__0.000lb", Jk01Weight{5, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Jk01Parser::tryParse(frame(c.frame)), c.expected) << c.frame;
    }
}

TEST(Jk01Parser, NegativeZeroAndWeightFields) {
    const auto zero = Jk01Parser::tryParse(frame("-_0.000_0.000lb"));
    ASSERT_TRUE(zero.has_value());
    EXPECT_EQ(zero->net, 0.0);
    EXPECT_TRUE(std::signbit(zero->net));
    EXPECT_FALSE(std::signbit(zero->tare));

    EXPECT_TRUE(Jk01Parser::_looksLikeWeight(" 1 2.5"));
    EXPECT_FALSE(Jk01Parser::_looksLikeWeight("   "));
    EXPECT_FALSE(Jk01Parser::_looksLikeWeight("1,25"));
    EXPECT_EQ(Jk01Parser::_parseWeight("12 34", false), 12);
    EXPECT_EQ(Jk01Parser::_parseWeight("  -.5x", false), -0.5);
    EXPECT_EQ(Jk01Parser::_parseWeight("abc", true), 0);
}

TEST(Jk01Parser, FrameLengthsInAStreamWithoutLineFeeds) {
    const std::vector<std::pair<const char*, qsizetype>> cases{
        {"+_1.250_0.000lb\r\n+_1.2", 17},   // pound frame with its terminators
        {"+_1.250_0.000lb+_1.250_0.0", 15}, // pound frame without them
        {"+__1.250__0.000kg\r\n+", 19},     // any other frame, when 19 bytes are there
        {"+__1.250__0.000kg", 15},          // … and 15 otherwise
        {"+_1.250_0.000lb", 15},
        {"+0001.25_ABCDEF", 15},
        {"+0001.25_ABCDE", 14}, // never more than there is
    };
    for (const auto& [text, length] : cases) {
        EXPECT_EQ(Jk01Parser::frameLength(frame(text)), length) << text;
    }
}
