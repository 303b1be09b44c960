/*
 * Turns sold items into the wording of pick list rows and draws those rows onto PDF pages with
 * libharu. pickLineOf settles all wording first, so buildPickListPdf works on plain strings and
 * needs no translations. The drawing works in coordinates that grow upwards from the lower left
 * corner, with one running row top that moves down and starts over on each new page.
 */
#include "services/PickListPdf.h"

#include "core/Code128.h"
#include "core/L10n.h"
#include "services/HaruPdf.h"

#include <QDateTime>

#include <string>

namespace tessivane {

namespace {

// Lengths are in PDF points, 72 to the inch: 612 by 792 is 8.5 by 11 inches.
constexpr double kPageWidth = 612;
constexpr double kPageHeight = 792;
constexpr double kMargin = 36;
constexpr double kTitleSize = 14;
constexpr double kTextSize = 10;
constexpr double kRowHeight = 60;
constexpr double kSymbolWidth = 150;
constexpr double kSymbolHeight = 34;
constexpr double kTextLeft = kMargin + kSymbolWidth + 24;

void text(HPDF_Page page, HPDF_Font font, double size, double x, double y, const QString& value) {
    const QByteArray latin = value.toLatin1();
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, font, static_cast<HPDF_REAL>(size));
    HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y),
                      latin.constData());
    HPDF_Page_EndText(page);
}

HPDF_Page newPage(HPDF_Doc doc, HPDF_Font font, const QString& title) {
    const HPDF_Page page = HPDF_AddPage(doc);
    HPDF_Page_SetWidth(page, kPageWidth);
    HPDF_Page_SetHeight(page, kPageHeight);
    text(page, font, kTitleSize, kMargin, kPageHeight - kMargin - kTitleSize, title);
    return page;
}

} // namespace

PickLine pickLineOf(const PickItem& item, const QString& storeLabel, const L10n& l10n) {
    const Sale& sale = item.sale;
    // The sale time is milliseconds since the epoch, shown in the local time zone of the machine.
    const L10nParams values{
        {QStringLiteral("store"), storeLabel},
        {QStringLiteral("order"), sale.orderNumber},
        {QStringLiteral("time"),
         QDateTime::fromMSecsSinceEpoch(sale.soldAt).toString(QStringLiteral("yyyy-MM-dd HH:mm"))}};
    // At the desk there is no store; a sale a store's stock showed has no order.
    const QString key = sale.storeConnectionId.isEmpty() ? QStringLiteral("picklist.sale_here")
                        : sale.orderNumber.isEmpty()     ? QStringLiteral("picklist.sale_stock")
                                                         : QStringLiteral("picklist.sale");
    return {.location = item.product.locationCode,
            .sku = item.product.sku,
            .title = item.product.title,
            .sale = l10n.t(key, values)};
}

QByteArray buildPickListPdf(const QString& title, const QList<PickLine>& lines) {
    HaruStatus status;
    const HaruDoc doc = newHaruDoc(status);
    const HPDF_Font font = HPDF_GetFont(doc.get(), "Helvetica", "WinAnsiEncoding");
    raiseIfFailed(status);
    const double firstRowTop = kPageHeight - kMargin - kTitleSize - 18;
    HPDF_Page page = newPage(doc.get(), font, title);
    double top = firstRowTop;
    std::string bars;
    for (const PickLine& line : lines) {
        // A row must fit whole above the bottom margin. Rows start at 792 - 36 - 14 - 18 = 724, so
        // eleven fit: the eleventh starts at 124 and ends at 64, and a twelfth would end at 4,
        // below 36.
        if (top - kRowHeight < kMargin) {
            page = newPage(doc.get(), font, title);
            top = firstRowTop;
        }
        // For a row top of 724 the bars span 724 down to 690, the code's baseline is at 678, and
        // the two text lines stand at 714 and 698.
        const double barsBottom = top - kSymbolHeight;
        if (!line.location.isEmpty()) {
            drawBars(page, encodeCode128(line.location),
                     {kMargin, barsBottom, kSymbolWidth, kSymbolHeight}, bars);
        }
        text(page, font, kTextSize, kMargin, barsBottom - kTextSize - 2, line.location);
        text(page, font, kTextSize, kTextLeft, top - kTextSize,
             line.sku + QStringLiteral(" - ") + line.title);
        text(page, font, kTextSize, kTextLeft, top - 2 * kTextSize - 6, line.sale);
        top -= kRowHeight;
        // Checked after each row, so a failed drawing call ends the work at that row.
        raiseIfFailed(status);
    }
    return haruBytes(doc.get(), status);
}

} // namespace tessivane
