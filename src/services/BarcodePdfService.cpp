#include "services/BarcodePdfService.h"

#include "core/Background.h"
#include "core/Code128.h"
#include "core/ExportDirectory.h"
#include "core/FileBytes.h"
#include "services/HaruPdf.h"

#include <QDir>

#include <stdexcept>
#include <string>

namespace tessivane {

namespace {

constexpr double kMargin = 4;
constexpr double kSymbolWidth = 136;
constexpr double kSymbolHeight = 54;
constexpr double kFontSize = 9;

// `bars` is scratch space for the page's bar operators, reused from page to page.
void drawLabel(HPDF_Doc doc, HPDF_Font font, const QString& value, std::string& bars) {
    const Code128Bars symbol = encodeCode128(value);
    const HPDF_Page page = HPDF_AddPage(doc);
    HPDF_Page_SetWidth(page, BarcodePdfService::labelFormat.width);
    HPDF_Page_SetHeight(page, BarcodePdfService::labelFormat.height);

    // The symbol (bars and text under them) is centred in the area inside the margins.
    const double usableWidth = BarcodePdfService::labelFormat.width - 2 * kMargin;
    const double usableHeight = BarcodePdfService::labelFormat.height - 2 * kMargin;
    const double left = kMargin + (usableWidth - kSymbolWidth) / 2;
    const double bottom = kMargin + (usableHeight - kSymbolHeight) / 2;
    const double barsBottom = bottom + kFontSize;
    const double barsHeight = kSymbolHeight - kFontSize;

    drawBars(page, symbol, {left, barsBottom, kSymbolWidth, barsHeight}, bars);

    const QByteArray text = value.toLatin1();
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, font, kFontSize);
    const double textWidth = HPDF_Page_TextWidth(page, text.constData());
    // The baseline sits above the bottom by the font's descent, so descenders stay inside.
    const double descent = -HPDF_Font_GetDescent(font) * kFontSize / 1000.0;
    HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(left + (kSymbolWidth - textWidth) / 2),
                      static_cast<HPDF_REAL>(bottom + descent), text.constData());
    HPDF_Page_EndText(page);
}

} // namespace

QByteArray BarcodePdfService::buildPdfNow(const QStringList& values) {
    HaruStatus status;
    const HaruDoc doc = newHaruDoc(status);
    const HPDF_Font font = HPDF_GetFont(doc.get(), "Helvetica", "WinAnsiEncoding");
    raiseIfFailed(status);
    std::string bars;
    for (const QString& value : values) {
        drawLabel(doc.get(), font, value, bars);
        raiseIfFailed(status);
    }
    return haruBytes(doc.get(), status);
}

QCoro::Task<QByteArray> BarcodePdfService::buildPdf(QStringList values) {
    auto building = runInBackground([values] { return buildPdfNow(values); });
    co_return co_await building;
}

QCoro::Task<QString> BarcodePdfService::savePdf(QString fileName, QStringList values) {
    auto resolving = runInBackground([] { return resolveExportDirectory(); });
    const QString directory = co_await resolving;
    auto saving = savePdfTo(directory, fileName, values);
    co_return co_await saving;
}

QCoro::Task<QString> BarcodePdfService::savePdfTo(QString directory, QString fileName,
                                                  QStringList values) {
    // ".pdf" is always part of the name, so only a separator could lead out of the folder.
    if (fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))) {
        throw std::runtime_error(("not a file name: " + fileName).toStdString());
    }
    const QString name =
        fileName.endsWith(QLatin1String(".pdf")) ? fileName : fileName + QStringLiteral(".pdf");
    const QString path = QDir(directory).absoluteFilePath(name);
    auto writing = runInBackground([path, values] {
        writeWholeFile(path, buildPdfNow(values));
        // The worker calls the lambda as const: its copy of the path is returned as a copy.
        return path; // NOLINT(performance-no-automatic-move)
    });
    co_return co_await writing;
}

} // namespace tessivane
