/*
 * Checks the two JSON helpers the program reads answers with. parseJson must turn anything nested
 * deeper than kMaxJsonDepth into a discarded value, also when it is reached through
 * HttpResponse::json(), and jsonPositiveId must yield an id only for a positive whole number.
 */
#include "core/Json.h"

#include "core/HttpClient.h"

#include <gtest/gtest.h>

using namespace tessivane;

TEST(Json, AnswersNestedTooDeepAreRefusedBeforeAnythingRecursesIntoThem) {
    const auto nested = [](int depth, const char* open, const char* close) {
        QByteArray text;
        for (int i = 0; i < depth; ++i) {
            text += open;
        }
        for (int i = 0; i < depth; ++i) {
            text += close;
        }
        return text;
    };
    // 200 KB, far below the answer limit, and deep enough to exhaust the stack on a copy.
    EXPECT_TRUE(parseJson(nested(100000, "[", "]")).is_discarded());
    EXPECT_TRUE(parseJson(nested(kMaxJsonDepth + 1, "{\"a\":", "}")).is_discarded());
    HttpResponse deep;
    deep.body = nested(100000, "[", "]");
    EXPECT_TRUE(deep.json().is_discarded());

    // Exactly kMaxJsonDepth levels are still accepted. The copy and the dump both go through every
    // level, and an array of that depth prints as one opening and one closing bracket per level.
    const Json limit = parseJson(nested(kMaxJsonDepth, "[", "]"));
    ASSERT_FALSE(limit.is_discarded());
    EXPECT_EQ(Json(limit).dump().size(), size_t(2 * kMaxJsonDepth));
    // Brackets inside texts, escaped quotes included, are no nesting.
    const QByteArray text =
        "{\"t\":\"" + QByteArray(5000, '[') + "\\\"" + QByteArray(5000, '{') + "\",\"id\":7}";
    EXPECT_EQ(jsonPositiveId(parseJson(text)), 7);
}

TEST(Json, PositiveIds) {
    EXPECT_EQ(jsonPositiveId(Json{{"id", 12}}), 12);
    EXPECT_EQ(jsonPositiveId(Json{{"id", " 12 "}}), 12);
    EXPECT_EQ(jsonPositiveId(Json{{"parent", 3}}, "parent"), 3);
    // Zero, negatives, text that is no number, null, an array and a fraction all give nullopt; 1.5
    // is not cut to 1.
    for (const Json& none : {Json{{"id", 0}}, Json{{"id", -4}}, Json{{"id", "x"}},
                             Json{{"id", nullptr}}, Json::array({1}), Json{{"id", 1.5}}}) {
        EXPECT_EQ(jsonPositiveId(none), std::nullopt) << none.dump();
    }
}
