// The strip over every page that tells of sales: hidden until a notice comes (also one that came
// before it was made), the newest shown with how many came before, buttons a scan's Return cannot
// press, gone once dismissed.
#include "features/shell/SaleNoticeBar.h"

#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/SalesProviders.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tessivane;

TEST(SaleNoticeBar, ShowsTheNewestNoticeUntilDismissed) {
    Registry registry;
    registry.overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
    QWidget page;
    auto* bar = new SaleNoticeBar(registry, &page);
    page.show();
    EXPECT_FALSE(bar->isVisible());

    // One found before the window's pages existed, one while the page is shown.
    const auto notices = registry.read(saleNoticesProvider);
    notices->post("Sold on Shop, order #1043 — shelf A002");
    QWidget nextPage;
    bar = new SaleNoticeBar(registry, &nextPage);
    nextPage.show();
    notices->post("Sold on Site, order 1001 — shelf B007");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->findChild<QLabel*>("saleNoticeText")->text(),
              "Sold on Site, order 1001 — shelf B007");
    EXPECT_EQ(bar->findChild<QLabel*>("saleNoticeMore")->text(), "+1 more");
    EXPECT_EQ(bar->toolTip(),
              "Sold on Site, order 1001 — shelf B007\nSold on Shop, order #1043 — shelf A002");
    auto* open = bar->findChild<QPushButton*>("saleNoticeOpen");
    auto* close = bar->findChild<QToolButton*>("saleNoticeClose");
    EXPECT_EQ(open->text(), "Pick list");
    EXPECT_EQ(open->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(open->autoDefault());
    EXPECT_EQ(close->focusPolicy(), Qt::NoFocus);

    close->click();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(notices->notices().isEmpty());
}
