/*
 * Drives the barcode print panel through its widgets and compares what the controller holds with
 * what the panel shows. Text typed into the named fields becomes a single location label or a
 * numbered batch, which is then saved as a PDF with one page per label. The date is fixed at 14
 * May, so label values can be written out in full. A few tests call the controller's downloadAll()
 * directly, because they need to watch or await the save while it runs.
 */
#include "features/barcode/BarcodePrintPanel.h"

#include "controllers/barcode/BarcodePrintController.h"
#include "core/ExportDirectory.h"
#include "features/barcode/BarcodePreviewCard.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "support/Await.h"
#include "support/FixedLabelDate.h"
#include "support/HostTools.h"
#include "support/PdfTools.h"
#include "support/PopupAnswers.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

class LabelPanel : public ::testing::Test {
protected:
    void SetUp() override {
        // The language has to be fixed before the panel is built from the registry, as the tests
        // compare English texts.
        registry.overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
        panel = std::make_unique<BarcodePrintPanel>(registry);
    }
    void TearDown() override {
        // Saved PDFs land in the resolved export directory and not in a temporary one, so the
        // fixture removes them itself.
        for (const QString& path : written) {
            QFile::remove(path);
        }
    }
    void type(const char* field, const QString& text) {
        // The field is found by its object name. A name that does not exist gives a null pointer
        // and crashes the test, so renaming a widget means changing the tests too.
        panel->findChild<QLineEdit*>(field)->setText(text);
    }
    QString location() { return panel->findChild<QLineEdit*>("location")->text(); }
    void click(const char* button) { panel->findChild<QPushButton*>(button)->click(); }
    BarcodePrintController& labels() { return panel->controller(); }
    // The newest notice and whether it is an error.
    std::pair<QString, bool> lastToast() { return lastSnackBar(panel.get()); }
    QStringList previews() {
        // The values come from the cards in the widget tree, so they show what has been built on
        // screen and not just what the controller holds.
        QStringList values;
        for (const auto* card : panel->findChildren<BarcodePreviewCard*>()) {
            values.append(card->value());
        }
        return values;
    }

    // Supplies the 0514 at the front of the labels. It is declared before the panel and so
    // outlives it.
    const FixedLabelDate may{QDate(2026, 5, 14)};
    // Members are destroyed in reverse order, so the panel goes before the registry it was built
    // from.
    Registry registry;
    std::unique_ptr<BarcodePrintPanel> panel;
    QStringList written;
};

} // namespace

TEST_F(LabelPanel, LowerCaseCodeMakesTheLocationValueAndABadEnterKeepsIt) {
    // Blanks are trimmed and letters raised: " a002 " becomes A002, and with the date in front
    // 0514-A002.
    type("location", " a002 ");
    // Emitting the signal stands in for the Enter key and needs no window or focus.
    emit panel->findChild<QLineEdit*>("location")->returnPressed();
    EXPECT_EQ(labels().singleValue(), "0514-A002");
    EXPECT_EQ(previews(), QStringList{"0514-A002"});

    // One digit short of a valid code. The refusal must leave the earlier label and its preview in
    // place.
    type("location", "A02");
    emit panel->findChild<QLineEdit*>("location")->returnPressed();
    EXPECT_EQ(lastToast(), std::make_pair(QString("Invalid location code (e.g. A002)"), true));
    EXPECT_EQ(previews(), QStringList{"0514-A002"});

    // An empty field has a message of its own, different from the one for a malformed code.
    type("location", "");
    click("generateLocation");
    EXPECT_EQ(lastToast().first, "Please enter a location code first");
}

TEST_F(LabelPanel, BatchCountsAndTheirLimits) {
    // A valid location makes sure that the refusals below come from the count.
    type("location", "A002");
    // 4294967297 is 2^32 + 1. Cut down to 32 bits it would be 1 and pass as a good count, so the
    // range has to be checked on the full number.
    const std::pair<const char*, const char*> refused[] = {
        {"501", "Max 500 per batch"},           {"4294967297", "Max 500 per batch"},
        {"0", "Enter a valid positive number"}, {"-3", "Enter a valid positive number"},
        {"", "Enter a valid positive number"},
    };
    for (const auto& [count, message] : refused) {
        type("count", count);
        click("create");
        EXPECT_EQ(lastToast(), std::make_pair(QString(message), true)) << count;
        EXPECT_TRUE(labels().batch().isEmpty());
    }

    // Makes a single label first, so that the check below can show the batch replacing it.
    click("generateLocation");
    type("count", "100");
    click("create");
    // An assertion that stops the test, because front() and back() need a list that is not empty.
    ASSERT_EQ(labels().batch().size(), 100);
    EXPECT_EQ(labels().batch().front(), "0514-A002-0001");
    EXPECT_EQ(labels().batch().back(), "0514-A002-0100");
    EXPECT_FALSE(labels().singleValue());
    EXPECT_LT(panel->shownRows(), 100); // the rest follows step by step
    // The cap on turns makes a stalled build fail the test instead of hanging it.
    for (int turn = 0; turn < 100 && panel->shownRows() < 100; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(previews().size(), 100);
    EXPECT_EQ(panel->findChild<QLabel*>("batchCount")->text(), "100 barcodes generated");
}

TEST_F(LabelPanel, DownloadAllNamesTheFileAfterTheFieldAsItReadsNow) {
    TESSIVANE_REQUIRE_TOOL("pdftoppm");
    TESSIVANE_REQUIRE_TOOL("zbarimg");
    type("location", "A002");
    type("count", "3");
    click("create");
    // Changed after the batch was made: the file is named after B005, while the labels in it keep
    // A002.
    type("location", "b005");

    // The task is kept and not awaited yet, so the busy state and the disabled buttons can be seen
    // while the save is under way.
    auto saving = labels().downloadAll(location());
    EXPECT_TRUE(labels().busy());
    EXPECT_FALSE(panel->findChild<QPushButton*>("create")->isEnabled());
    EXPECT_FALSE(panel->findChild<QPushButton*>("downloadOne")->isEnabled());
    await(std::move(saving));
    EXPECT_FALSE(labels().busy());
    EXPECT_TRUE(panel->findChild<QPushButton*>("create")->isEnabled());

    const QString path = QDir(resolveExportDirectory()).filePath("barcodes_B005.pdf");
    // Noted before the assertions, so the file is removed even when one of them ends the test
    // early.
    written << path;
    ASSERT_EQ(labels().savedPath(), path);
    EXPECT_EQ(pdfPageSizes(path).size(), 3);
    // Pages count from one here, so page 3 carries the label ending in 0003.
    EXPECT_EQ(decodePdfPage(path, 3, 203), QStringList{"0514-A002-0003"});
    EXPECT_EQ(panel->findChild<QLabel*>("savedPath")->text(), path);

    panel->findChild<QPushButton*>("copyPath")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
    EXPECT_EQ(lastToast(), std::make_pair(QString("Path copied"), false));
    // Closing the banner also clears the saved path in the controller.
    panel->findChild<QPushButton*>("closeBanner")->click();
    EXPECT_FALSE(labels().savedPath());
}

TEST_F(LabelPanel, ASaveFailureIsARedNoticeAndChangesNothing) {
    type("location", "A002");
    type("count", "2");
    click("create");
    // The slash would lead the file name out of the export directory, so the name is refused
    // before a PDF is saved.
    type("location", "../A002");
    // The await returns normally: a failed save is reported by the notice and not by an exception.
    await(labels().downloadAll(location()));
    EXPECT_EQ(lastToast(),
              std::make_pair(QString("Save failed: not a file name: barcodes_../A002"), true));
    EXPECT_FALSE(labels().savedPath());
    EXPECT_FALSE(labels().busy());
    EXPECT_EQ(labels().batch().size(), 2);
}
