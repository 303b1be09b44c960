/*
 * Runs the labels command into a temporary folder with the label date held still, and reads the
 * barcodes back out of the PDFs it writes. A second test gives it input it must refuse, with the
 * exact messages, and checks that no file is left behind.
 */
#include "cli/LabelsCommand.h"

#include "support/CliRun.h"
#include "support/FixedLabelDate.h"
#include "support/HostTools.h"
#include "support/PdfTools.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

class Labels : public ::testing::Test {
protected:
    CliRun labels(QStringList args) {
        args << "--out" << dir.path();
        return runCli(runLabelsCommand, args);
    }
    // Month and day become the "0514" in the barcodes, so the expected texts below depend on this
    // date.
    const FixedLabelDate may{QDate(2026, 5, 14)};
    QTemporaryDir dir;
};

} // namespace

TEST_F(Labels, WritesTheLocationLabelOrTheBatch) {
    TESSIVANE_REQUIRE_TOOL("pdftoppm");
    TESSIVANE_REQUIRE_TOOL("zbarimg");
    // The code is trimmed and put in capitals first: " a002 " becomes A002, and with the date
    // 0514-A002.
    const CliRun single = labels({" a002 "});
    EXPECT_EQ(single.code, 0) << single.err;
    const QString singlePath = dir.filePath("location_barcode_0514-A002.pdf");
    EXPECT_EQ(single.out, singlePath.toStdString() + "\n");
    EXPECT_EQ(decodePdfPage(singlePath, 1, 203), QStringList{"0514-A002"});

    const CliRun batch = labels({"a002", "--count", "12"});
    EXPECT_EQ(batch.code, 0) << batch.err;
    EXPECT_EQ(pdfPageSizes(dir.filePath("barcodes_A002.pdf")).size(), 12);
    // One label a page, numbered from 1 with four digits, so page 12 reads 0012.
    EXPECT_EQ(decodePdfPage(dir.filePath("barcodes_A002.pdf"), 12, 203),
              QStringList{"0514-A002-0012"});
}

TEST_F(Labels, RefusesWhatThePanelRefuses) {
    // 501 is the first count over the limit. The 20-digit numbers do not fit in 64 bits, yet must
    // get the answer their sign calls for and not pass for text like "ten".
    const std::pair<QStringList, std::string> cases[] = {
        {{"  "}, "Please enter a location code first\n"},
        {{"A02"}, "Invalid location code (e.g. A002)\n"},
        {{"A002", "--count", "0"}, "Enter a valid positive number\n"},
        {{"A002", "--count", "-3"}, "Enter a valid positive number\n"},
        {{"A002", "--count", "ten"}, "Enter a valid positive number\n"},
        {{"A002", "--count", "501"}, "Max 500 per batch\n"},
        {{"A002", "--count", "99999999999999999999"}, "Max 500 per batch\n"},
        {{"A002", "--count", "-99999999999999999999"}, "Enter a valid positive number\n"},
    };
    for (const auto& [args, message] : cases) {
        const CliRun run = labels(args);
        EXPECT_EQ(run.code, 1) << args.join(' ').toStdString();
        EXPECT_EQ(run.err, message);
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // Calls the command directly, as labels() would append a second --out. The folder "none" does
    // not exist.
    const CliRun failing = runCli(runLabelsCommand, {"A002", "--out", dir.filePath("none")});
    EXPECT_EQ(failing.code, 1);
    EXPECT_EQ(failing.err.rfind("Save failed: cannot write ", 0), 0u) << failing.err;
}
