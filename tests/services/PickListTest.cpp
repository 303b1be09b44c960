// The pick list: sold items not yet picked, by shelf; a scan of a SKU picks that item, a shelf's
// label the one item on it, and a shelf holding several asks for the SKU; its PDF read back by a
// barcode reader as the shelves' codes.
#include "services/PickListPdf.h"
#include "support/Await.h"
#include "support/HostTools.h"
#include "support/PdfTools.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

QStringList skusOf(const QList<PickItem>& items) {
    QStringList skus;
    for (const PickItem& item : items) {
        skus << item.product.sku;
    }
    return skus;
}

// Four sold items on three shelves (two on B001), and one on sale.
void sellFour(AppDatabase& db) {
    for (const auto& [sku, shelf] :
         {std::pair{"C-1", "C010"}, std::pair{"A-1", "A002"}, std::pair{"B-1", "B001"},
          std::pair{"B-2", "B001"}, std::pair{"K-1", "A002"}}) {
        LocalProduct p = makeProduct(sku, sku, 1, QStringLiteral("Item ") + sku);
        p.locationCode = shelf;
        await(db.upsertProduct(p));
        // K-1 stays on sale.
        if (QLatin1String(sku) != QLatin1String("K-1")) {
            EXPECT_TRUE(await(db.recordDeskSale(p.id)).has_value());
        }
    }
}

} // namespace

TEST(PickList, SoldItemsComeByShelfAndAScanPicksOneOrAsksWhich) {
    TestDatabase t;
    sellFour(t.db());
    EXPECT_EQ(skusOf(await(t.db().pickList())), (QStringList{"A-1", "B-1", "B-2", "C-1"}));
    // By SKU; by a shelf label's value where one item lies; a shelf of two asks which.
    EXPECT_EQ(await(t.db().pick("A-1")).kind, PickOutcome::Kind::picked);
    const PickOutcome labelled = await(t.db().pick("1230-C010-0001"));
    ASSERT_EQ(labelled.kind, PickOutcome::Kind::picked);
    EXPECT_EQ(labelled.items.front().product.sku, "C-1");
    const PickOutcome shelf = await(t.db().pick("b001"));
    EXPECT_EQ(shelf.kind, PickOutcome::Kind::several);
    EXPECT_EQ(skusOf(shelf.items), (QStringList{"B-1", "B-2"}));
    EXPECT_EQ(await(t.db().pick("A002")).kind, PickOutcome::Kind::none);
    EXPECT_EQ(await(t.db().pick("K-1")).kind, PickOutcome::Kind::none);
    EXPECT_EQ(skusOf(await(t.db().pickList())), (QStringList{"B-1", "B-2"}));
}

TEST(PickList, ThePdfReadsBackAsTheShelvesOfItsItems) {
    TestDatabase t;
    sellFour(t.db());
    const QList<PickItem> items = await(t.db().pickList());
    TESSIVANE_REQUIRE_TOOL("pdftoppm");
    TESSIVANE_REQUIRE_TOOL("zbarimg");
    QList<PickLine> lines;
    for (const PickItem& item : items) {
        lines.append(
            {item.product.locationCode, item.product.sku, item.product.title, "Sold here"});
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("picklist.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(buildPickListPdf("Pick list: 4 item(s)", lines));
    file.close();
    EXPECT_EQ(pdfPageSizes(path), QStringList{"612 x 792"});
    // The reader names a symbol printed twice (two items on B001) once.
    QStringList read = decodePdfPage(path, 1, 150);
    read.sort();
    read.removeDuplicates();
    EXPECT_EQ(read, (QStringList{"A002", "B001", "C010"}));
    const QString printed = runTool("pdftotext", {path, "-"});
    for (const char* row :
         {"A-1 - Item A-1", "B-1 - Item B-1", "B-2 - Item B-2", "C-1 - Item C-1"}) {
        EXPECT_TRUE(printed.contains(row)) << row;
    }
}
