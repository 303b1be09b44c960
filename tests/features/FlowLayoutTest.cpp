/*
 * Checks how a wrapping layout breaks three fixed-size items into lines, by height and by
 * placement.
 */
#include "theme/FlowLayout.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace tessivane;

TEST(FlowLayout, StartsANewLineWhenTheNextItemDoesNotFit) {
    QWidget row;
    auto* flow = new FlowLayout(&row, 8);
    QList<QWidget*> items;
    for (int i = 0; i < 3; ++i) {
        auto* item = new QWidget();
        item->setFixedSize(140, 30);
        flow->addWidget(item);
        items.append(item);
    }
    // With 8 px gaps, 600 holds all three (436), 300 holds two (288) for 30 + 8 + 30 = 68, and 100
    // gives three lines.
    EXPECT_EQ(flow->heightForWidth(600), 30);
    EXPECT_EQ(flow->heightForWidth(300), 68);
    EXPECT_EQ(flow->heightForWidth(100), 106);

    flow->setGeometry(QRect(0, 0, 300, 68));
    EXPECT_EQ(items[1]->geometry(), QRect(148, 0, 140, 30));
    EXPECT_EQ(items[2]->geometry(), QRect(0, 38, 140, 30));
}
