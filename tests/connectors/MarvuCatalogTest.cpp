/*
 * Checks how category and brand lists from the marketplace become display names. Paths are built
 * by following parent ids upwards, and ids may be numbers or strings. Entries that are incomplete,
 * repeated or linked in a loop must still give a finite, usable list.
 */
#include "connectors/MarvuCatalog.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::marvu_catalog;

namespace {

// Takes the ids as Json so that a test can mix 2 and "2", which have to match.
Json category(Json id, const char* name, Json parent) {
    return {{"id", id}, {"name", name}, {"parent", parent}};
}

} // namespace

TEST(MarvuCatalog, CategoryPathsWalkUpToTheRootAndDecodeNames) {
    const QList<Json> categories{
        category(1, "Clothing &amp; Apparel", 0),
        category("2", "Shoes", "1"),
        category(3, "Kids &lt;5&gt;", 2),
        category("x", "Orphan", 1), // no id of its own: not indexed, but listed
        category(4, "Lost", 99),    // parent unknown: the path stops here
        category(5, "", 1),         // empty names are left out
        category(6, "Shoes", "1"),  // same path as 2: listed once
    };
    // The paths keep the order of the input. For id 3 the walk goes 3, 2, 1 and stops at parent 0,
    // and the names are then joined from the root down.
    EXPECT_EQ(categoryPaths(categories),
              QStringList({"Clothing & Apparel", "Clothing & Apparel > Shoes",
                           "Clothing & Apparel > Shoes > Kids <5>", "Clothing & Apparel > Orphan",
                           "Lost"}));
    // The SKU match decodes only "&amp;".
    EXPECT_EQ(categoryPathForId(categories, 3), "Clothing & Apparel > Shoes > Kids &lt;5&gt;");
    EXPECT_EQ(categoryPathForId(categories, 77), "");
}

TEST(MarvuCatalog, ALoopOrADeepChainKeepsTwelveNames) {
    const QList<Json> loop{category(1, "A", 2), category(2, "B", 1)};
    // 1 and 2 are each other's parent, so the limit of twelve names is what ends the walk.
    EXPECT_EQ(categoryPathForId(loop, 1).split(" > ").size(), 12);
    QList<Json> deep;
    for (int id = 1; id <= 20; ++id) {
        deep.append(category(id, qPrintable(QString("L%1").arg(id)), id - 1));
    }
    const QStringList names = categoryPathForId(deep, 20).split(" > ");
    EXPECT_EQ(names.size(), 12);
    // The walk starts at 20 and takes twelve names, 20 down to 9, so the names nearest the root
    // are the ones lost.
    EXPECT_EQ(names.first(), "L9");
    EXPECT_EQ(names.last(), "L20");
}

TEST(MarvuCatalog, BrandNamesAreDecodedOnceEach) {
    const QList<Json> brands{{{"name", "H&amp;M"}}, {{"name", "H&M"}}, {{"id", 3}}, {{"name", 5}}};
    // "H&amp;M" decodes to the second entry and is listed once. The entry without a name is
    // skipped, and the number 5 becomes text.
    EXPECT_EQ(brandNames(brands), QStringList({"H&M", "5"}));
}
