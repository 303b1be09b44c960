/*
 * Checks barcode label PDFs by reading them back with external tools: page sizes, fonts, and the
 * codes scanned from rendered pages. Documents come either from buildPdfNow as bytes or from the
 * saving calls as files. The last test covers the naming and replacing rules around those files.
 */
#include "services/BarcodePdfService.h"

#include "core/ExportDirectory.h"
#include "support/Await.h"
#include "support/HostTools.h"
#include "support/PdfTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// Numbers start at 1 and are padded to four digits, so the first value is 0514-A002-0001 and the
// 500th is 0514-A002-0500.
QStringList batch(int count) {
    QStringList values;
    for (int i = 1; i <= count; ++i) {
        values.append(QStringLiteral("0514-A002-%1").arg(i, 4, 10, QLatin1Char('0')));
    }
    return values;
}

} // namespace

TEST(LabelPdf, FiveHundredLabelsReadBackAsTwoByOneInchPagesInHelvetica) {
    TESSIVANE_REQUIRE_TOOL("pdftoppm");
    TESSIVANE_REQUIRE_TOOL("zbarimg");
    QTemporaryDir dir;
    const QString path = await(BarcodePdfService::savePdfTo(dir.path(), "labels", batch(500)));
    EXPECT_EQ(path, dir.filePath("labels.pdf"));

    const QStringList sizes = pdfPageSizes(path);
    ASSERT_EQ(sizes.size(), 500);
    // Sizes are in points, 72 to the inch, so this is 2 by 1 inches.
    EXPECT_EQ(sizes.count("144 x 72"), 500);
    const QString fonts = runTool("pdffonts", {path});
    // In the pdffonts table the "no" after the encoding is the column for embedding: Helvetica is
    // referred to by name and not carried in the file.
    EXPECT_TRUE(fonts.contains(QRegularExpression(R"(Helvetica\s+Type 1\s+\S+\s+no\s)")))
        << fonts.toStdString();
}

TEST(LabelPdf, RenderedAtThermalPrinterResolutionEveryLabelScans) {
    TESSIVANE_REQUIRE_TOOL("pdftoppm");
    TESSIVANE_REQUIRE_TOOL("zbarimg");
    // Values of 9, 14 and 15 characters must all stay readable on a label that is 406 pixels wide
    // at 203 dots per inch.
    const QStringList values = {"0514-A002", "0514-A002-0001", "1231-Z999-10000"};
    QTemporaryDir dir;
    const QString path = dir.filePath("scan.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(BarcodePdfService::buildPdfNow(values));
    // Closing flushes the bytes to disk before another process reads them.
    file.close();
    for (int page = 1; page <= values.size(); ++page) {
        EXPECT_EQ(decodePdfPage(path, page, 203), QStringList{values[page - 1]});
    }
}

TEST(LabelPdf, AnEmptyListIsADocumentWithoutPages) {
    // Poppler refuses page-less documents, so the page tree is read from the bytes.
    const QByteArray pdf = BarcodePdfService::buildPdfNow({});
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    EXPECT_TRUE(QString::fromLatin1(pdf).contains(
        QRegularExpression(R"(/Type /Pages\s*/Kids \[\s*\]\s*/Count 0)")));
}

TEST(LabelPdf, FileNamesReplacementAndTheExportFolder) {
    TESSIVANE_REQUIRE_TOOL("pdftoppm");
    TESSIVANE_REQUIRE_TOOL("zbarimg");
    QTemporaryDir dir;
    // The check for an existing suffix is case-sensitive: "labels.PDF" gains a second one, while
    // "same.pdf" below stays as it is.
    EXPECT_EQ(await(BarcodePdfService::savePdfTo(dir.path(), "labels.PDF", batch(1))),
              dir.filePath("labels.PDF.pdf"));
    const QString path = await(BarcodePdfService::savePdfTo(dir.path(), "same.pdf", batch(3)));
    EXPECT_EQ(await(BarcodePdfService::savePdfTo(dir.path(), "same.pdf", batch(1))), path);
    // One page and not three or four: the second save replaced the first.
    EXPECT_EQ(pdfPageSizes(path).size(), 1);
    // Just labels.PDF.pdf and same.pdf. Hidden files are listed too, so a temporary file left
    // behind would be counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // A name must not contain a path separator, and the backslash is refused on every platform.
    for (const char* name : {"../escape", "sub/name", "a\\b"}) {
        EXPECT_THROW(await(BarcodePdfService::savePdfTo(dir.path(), name, batch(1))),
                     std::runtime_error)
            << name;
    }
    // A missing target folder is an error; it is not created.
    EXPECT_THROW(await(BarcodePdfService::savePdfTo(dir.filePath("missing"), "x", batch(1))),
                 std::runtime_error);

    const QString exported =
        await(BarcodePdfService::savePdf("location_barcode_0514-A002", batch(1)));
    EXPECT_EQ(QFileInfo(exported).absolutePath(),
              QFileInfo(resolveExportDirectory()).absoluteFilePath());
    // The export folder lies outside the temporary directory, which would otherwise do the
    // clean-up.
    QFile::remove(exported);
}
