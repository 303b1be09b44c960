#pragma once

#include <QString>
#include <QStringList>

namespace tessivane::test {

// Poppler's and ZBar's command-line tools, as a reader of the written files would use them.
// Each fails the calling test when the tool cannot run.

// Standard output of a program (exit code 0 expected).
QString runTool(const QString& program, const QStringList& arguments);
// The page sizes as pdfinfo prints them, one "144 x 72" per page.
QStringList pdfPageSizes(const QString& pdfPath);
// The values a barcode reader decodes from one page rendered at `dpi`.
QStringList decodePdfPage(const QString& pdfPath, int page, int dpi);

} // namespace tessivane::test
