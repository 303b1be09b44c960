/*
 * Runs command-line tools and turns their printed output into lists. Failures are reported through
 * EXPECT checks, which mark the test as failed but let it go on, so callers still get whatever was
 * printed.
 */
#include "support/PdfTools.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessivane::test {

QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0)
        << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList pdfPageSizes(const QString& pdfPath) {
    // Given a page range, pdfinfo prints a size line for each page, such as "Page 1 size: 144 x 72
    // pts", from which "144 x 72" is taken.
    const QString info =
        runTool("pdfinfo", {"-f", "1", "-l", "100000", QFileInfo(pdfPath).absoluteFilePath()});
    static const QRegularExpression sizeLine(R"(^Page\s+\d+ size:\s+(\S+ x \S+) pts)",
                                             QRegularExpression::MultilineOption);
    QStringList sizes;
    for (auto it = sizeLine.globalMatch(info); it.hasNext();) {
        sizes.append(it.next().captured(1));
    }
    return sizes;
}

QStringList decodePdfPage(const QString& pdfPath, int page, int dpi) {
    QTemporaryDir dir;
    const QString prefix = dir.filePath("page");
    // "-singlefile" keeps the page number out of the file name, so the picture is exactly prefix +
    // ".png", as zbarimg expects below.
    runTool("pdftoppm", {"-r", QString::number(dpi), "-f", QString::number(page), "-l",
                         QString::number(page), "-gray", "-png", "-singlefile", pdfPath, prefix});
    // Not run through runTool(), because zbarimg exits with an error code when it finds no
    // barcode; such a page gives an empty list.
    QProcess zbar;
    zbar.start("zbarimg", {"--quiet", "--raw", prefix + ".png"});
    EXPECT_TRUE(zbar.waitForFinished(60000));
    return QString::fromUtf8(zbar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace tessivane::test
