/*
 * Exercises the product list's paging, search, selection, export and delete on the controller
 * alone, with no window. Products go straight into the test database, so a test awaits reload()
 * before it looks at the rows. The selection is kept as product ids apart from the rows of the
 * current page, which is why it can outlast a page change.
 */
#include "controllers/products/ProductListController.h"

#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "support/Await.h"
#include "support/RegistryOverrides.h"
#include "support/TemporaryHome.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

class ProductList : public ::testing::Test {
protected:
    // The controller is a member and already exists when this runs, so the overrides count for
    // what it looks up later, from the first reload on.
    void SetUp() override {
        useDatabase(registry, &database.db());
        registry.overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
    }

    // Products "p1" … "pN", the higher the newer.
    void addProducts(int count, const QString& title = "Item") {
        // Times lie one millisecond apart and a little in the past, so p20 is newer than p19.
        // Upserting means that a second call with a higher count rewrites the early products and
        // adds the rest.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (int i = 1; i <= count; ++i) {
            await(database.db().upsertProduct(makeProduct(
                QString("p%1").arg(i), QString("S%1").arg(i), now - 100000 + i, title)));
        }
    }

    TemporaryHome home;
    TestDatabase database;
    Registry registry;
    // Declared last, so it is destroyed before the registry it was built on.
    ProductListController list{registry};
};

} // namespace

TEST_F(ProductList, PagesOfTwentyForZeroTwentyAndTwentyOneProducts) {
    await(list.reload());
    EXPECT_EQ(list.total(), 0);
    // An empty list still has one page, which keeps "page 1 of 1" meaningful.
    EXPECT_EQ(list.pages(), 1);
    EXPECT_TRUE(list.pageRows().isEmpty());
    EXPECT_FALSE(list.loading());

    addProducts(20);
    await(list.reload());
    EXPECT_EQ(list.pages(), 1);
    EXPECT_EQ(list.pageRows().size(), 20);
    EXPECT_EQ(list.pageRows().first().id, "p20");

    // Adds just p21, since the other twenty exist already. 21 products at 20 a page need two
    // pages.
    addProducts(21);
    await(list.reload());
    EXPECT_EQ(list.pages(), 2);
    // Page numbers start at zero, so this is the second page, holding the oldest product.
    await(list.goToPage(1));
    ASSERT_EQ(list.pageRows().size(), 1);
    EXPECT_EQ(list.pageRows().first().id, "p1");
    EXPECT_EQ(list.allFiltered().size(), 21);
    // A number past the end leaves the list on its last page, index 1.
    await(list.goToPage(5));
    EXPECT_EQ(list.page(), 1);
}

TEST_F(ProductList, TheSelectionLivesAcrossPagesUntilTheFilterChanges) {
    addProducts(25);
    await(list.reload());
    list.toggleSelect("p25", true);
    await(list.goToPage(1));
    list.toggleSelect("p2", true);
    // p10 sits on the first page while the second is shown: an id can be toggled without its row
    // being in view.
    list.toggleSelect("p10", true);
    list.toggleSelect("p10", false);
    EXPECT_EQ(list.selection(), QStringList({"p25", "p2"}));
    EXPECT_EQ(list.selectionState(), ProductListController::SelectionState::some);
    await(list.goToPage(0));
    EXPECT_EQ(list.selection().size(), 2);
    // Publish and export go newest first.
    list.toggleSelect("p24", true);
    // p24 was picked last but comes second, because this order follows the list and not the
    // clicks.
    EXPECT_EQ(list.selectedInListOrder(), QStringList({"p25", "p24", "p2"}));

    list.selectAllFiltered();
    EXPECT_EQ(list.selectionState(), ProductListController::SelectionState::all);
    // The text is trimmed before use. A new filter empties the selection, so nothing stays
    // selected that the user can no longer see.
    await(list.search("  S2  "));
    EXPECT_TRUE(list.selection().isEmpty());
    EXPECT_EQ(list.total(), 7); // S2, S20 … S25
    EXPECT_EQ(list.query(), "S2");
    await(list.search(""));
    // An empty search is stored as no query at all, and all 25 products return.
    EXPECT_EQ(list.query(), std::nullopt);
    EXPECT_EQ(list.total(), 25);
}

TEST_F(ProductList, ExportWritesTheSelectionAndDeleteRemovesARow) {
    addProducts(3);
    await(list.reload());
    QSignalSpy notices(&list, &ProductListController::notice);
    // With nothing selected the export stops at a hint.
    await(list.exportSelected());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.takeFirst()[0].toString(), "Select products to export first");

    list.toggleSelect("p1", true);
    list.toggleSelect("p3", true);
    await(list.exportSelected());
    ASSERT_EQ(notices.size(), 1);
    const QString text = notices.takeFirst()[0].toString();
    EXPECT_TRUE(text.startsWith("Exported 2 row(s): ")) << text.toStdString();
    const QString path = text.mid(QString("Exported 2 row(s): ").size());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(path.startsWith(home.path()));
    EXPECT_FALSE(list.exporting());

    await(list.deleteProduct("p3"));
    EXPECT_EQ(notices.takeFirst()[0].toString(), "Deleted");
    // Deleting a selected product takes its id out of the selection too, so a later export cannot
    // ask for a row that is gone.
    EXPECT_EQ(list.selection(), QStringList({"p1"}));
    EXPECT_EQ(list.total(), 2);
}
