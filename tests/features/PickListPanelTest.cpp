// The pick list popup as an operator uses it: the sold items by shelf, a scan that ends in
// Return picks one and leaves the focus in the scan field, a shelf of two asks for the SKU; an
// item whose sale was taken back is listed again with one click.
#include "features/picklist/PickListPanel.h"

#include "controllers/picklist/PickListController.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "support/Await.h"
#include "support/RegistryOverrides.h"
#include "support/TestDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

TEST(PickListPanel, AScanEndingInReturnPicksTheItemAndKeepsTheFieldForTheNext) {
    TestDatabase t;
    Registry registry;
    useDatabase(registry, &t.db());
    registry.overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
    for (const auto& [sku, shelf] :
         {std::pair{"A-1", "A002"}, std::pair{"B-1", "B001"}, std::pair{"B-2", "B001"}}) {
        LocalProduct p = makeProduct(sku, sku, 1, QStringLiteral("Item ") + sku);
        p.locationCode = shelf;
        await(t.db().upsertProduct(p));
        // Each product needs a recorded sale to appear on the pick list; the assertion stops the
        // test here if a sale was not taken.
        ASSERT_TRUE(await(t.db().recordDeskSale(p.id)).has_value());
    }
    PickListPanel panel(registry);
    panel.show();
    // The spy is in place before the first scan, so the counts below start with the first pick.
    QSignalSpy notices(&panel.controller(), &PickListController::notice);
    // The controller fills its lines asynchronously, so the test waits for them before looking at
    // the rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.controller().lines().size() == 3; }));
    EXPECT_EQ(panel.findChildren<QWidget*>("pickRow").size(), 3);
    EXPECT_EQ(panel.findChild<QLabel*>("pickCount")->text(), "Pick list: 3 item(s)");

    auto* scan = panel.findChild<QLineEdit*>("pickScan");
    // Keyboard focus takes hold in a window that is on screen; without this wait the hasFocus
    // check below could fail.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    scan->setFocus();
    QTest::keyClicks(scan, "A-1");
    QTest::keyClick(scan, Qt::Key_Return);
    // A-1 lies alone on A002, so its SKU settles the pick and three lines become two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.controller().lines().size() == 2; }));
    EXPECT_EQ(notices.first().at(0).toString(), "Picked A-1 from A002");
    // Text left in the field would run together with the next scan.
    EXPECT_TRUE(scan->text().isEmpty());
    EXPECT_TRUE(scan->hasFocus());

    // The scan holds more than the shelf code, yet it is matched to B001. B-1 and B-2 both lie
    // there, so the shelf cannot settle which one was taken.
    QTest::keyClicks(scan, "0514-B001");
    QTest::keyClick(scan, Qt::Key_Return);
    // The line count does not change on a refusal, so the second notice is what shows that the
    // scan was handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices.size() == 2; }));
    EXPECT_EQ(notices.last().at(0).toString(),
              "2 sold items lie on B001: scan the SKU of the one you take");
    // The second argument of the notice is true here because the scan picked nothing; the two
    // lines stay.
    EXPECT_TRUE(notices.last().at(1).toBool());
    EXPECT_EQ(panel.controller().lines().size(), 2);
    EXPECT_TRUE(panel.findChild<QPushButton*>("printPickList")->isEnabled());
}

TEST(PickListPanel, AnItemTakenBackBeforeThePickIsListedAgainInOneClick) {
    TestDatabase t;
    Registry registry;
    useDatabase(registry, &t.db());
    registry.overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
    LocalProduct p = makeProduct("r-1", "R-1", 1, "Item R-1");
    p.locationCode = "D004";
    await(t.db().upsertProduct(p));
    StoreOrder order{.id = "55",
                     .number = "#1055",
                     .state = StoreOrder::State::sold,
                     .updatedAt = 1000,
                     .lines = {{"R-1", 1}}};
    await(t.db().recordOrders("w", {order}));
    // The same order id comes again with a later time, 2000 after 1000, now cancelled. That takes
    // the sale back before anyone picked the item.
    order.state = StoreOrder::State::cancelled;
    order.updatedAt = 2000;
    await(t.db().recordOrders("w", {order}));

    PickListPanel panel(registry);
    QSignalSpy notices(&panel.controller(), &PickListController::notice);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.controller().takenBack().size() == 1; }));
    // A sale taken back leaves nothing to fetch from the shelf, so the item is offered for
    // relisting and not for picking.
    EXPECT_TRUE(panel.controller().lines().isEmpty());
    auto* relist = panel.findChild<QPushButton*>("relist:r-1");
    ASSERT_NE(relist, nullptr);
    // A button that accepted focus would take it from the scan field on a click, and the next scan
    // would go astray.
    EXPECT_EQ(relist->focusPolicy(), Qt::NoFocus);
    relist->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices.first().at(0).toString(), "R-1 goes on sale again through the publish queue");
    // The order took the one unit and relisting leaves it in stock, so the count is 1.
    EXPECT_EQ(await(t.db().getProduct("r-1"))->stock, 1);
    // The notice may come before the list is read again, so the empty list gets its own wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.controller().takenBack().isEmpty(); }));
}

// An order line whose SKU two products share asks on the pick list which one sold: a button for
// each that takes no focus from the scan field; the click records the sale on that product.
TEST(PickListPanel, AnOrderLineTwoProductsShareIsAnsweredWithOneClick) {
    TestDatabase t;
    Registry registry;
    useDatabase(registry, &t.db());
    registry.overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
    for (const auto& [id, shelf] : {std::pair{"q-1", "D005"}, std::pair{"q-2", "E001"}}) {
        // The ids differ but the SKU is TWIN for both, so an order line naming the SKU fits either
        // product.
        LocalProduct p = makeProduct(id, "TWIN", 1, QStringLiteral("Twin ") + id);
        p.locationCode = shelf;
        await(t.db().upsertProduct(p));
    }
    // With two candidates no sale is booked yet; the line is kept as a question until someone
    // answers it.
    await(t.db().recordOrders("w", {{.id = "60",
                                     .number = "#1060",
                                     .state = StoreOrder::State::sold,
                                     .updatedAt = 1000,
                                     .lines = {{"TWIN", 1}}}}));

    PickListPanel panel(registry);
    panel.show();
    QSignalSpy notices(&panel.controller(), &PickListController::notice);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.controller().questions().size() == 1; }));
    EXPECT_EQ(panel.controller().questions()[0].text, "w, order #1060: SKU TWIN × 1");
    // The question's id is part of the button names, answer:question:product, so it is read from
    // the controller and not assumed.
    const qint64 question = panel.controller().questions()[0].id;
    auto* second = panel.findChild<QPushButton*>(QStringLiteral("answer:%1:q-2").arg(question));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->text(), "E001 · Twin q-2 · stock 1");
    EXPECT_EQ(second->focusPolicy(), Qt::NoFocus);
    ASSERT_NE(panel.findChild<QPushButton*>(QStringLiteral("answer:%1:q-1").arg(question)),
              nullptr);
    second->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }));
    // The shelf in the notice is that of the chosen product, E001, which tells the operator where
    // to go.
    EXPECT_EQ(notices.first().at(0).toString(), "Sold on w, order #1060 — shelf E001");
    // Once answered, the sale is a pick like any other: one line appears and the question goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.controller().lines().size() == 1; }));
    EXPECT_TRUE(panel.controller().questions().isEmpty());
    // q-2 had one unit, so the sale leaves it sold out, while its twin keeps its own unit.
    EXPECT_EQ(await(t.db().getProduct("q-2"))->status, ProductStatus::sold);
    EXPECT_EQ(await(t.db().getProduct("q-1"))->stock, 1);
}
