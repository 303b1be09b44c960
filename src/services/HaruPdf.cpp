#include "services/HaruPdf.h"

#include <QString>

#include <array>
#include <charconv>
#include <hpdf_pages.h>
#include <hpdf_streams.h>
#include <stdexcept>
#include <type_traits>

namespace tessivane {

namespace {

void HPDF_STDCALL onHaruError(HPDF_STATUS error, HPDF_STATUS detail, void* data) {
    auto* status = static_cast<HaruStatus*>(data);
    if (status->error == HPDF_OK) {
        status->error = error;
        status->detail = detail;
    }
}

template <typename Number> void appendNumber(std::string& out, Number value, int decimals = 0) {
    std::array<char, 32> digits{};
    std::to_chars_result written{};
    if constexpr (std::is_floating_point_v<Number>) {
        written = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                std::chars_format::fixed, decimals);
    } else {
        written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    }
    out.append(digits.data(), written.ptr);
}

} // namespace

void raiseIfFailed(const HaruStatus& status) {
    if (status.error != HPDF_OK) {
        throw std::runtime_error(QStringLiteral("PDF library error 0x%1 (%2)")
                                     .arg(status.error, 4, 16, QLatin1Char('0'))
                                     .arg(status.detail)
                                     .toStdString());
    }
}

HaruDoc newHaruDoc(HaruStatus& status) {
    HaruDoc doc(HPDF_New(onHaruError, &status));
    if (!doc) {
        throw std::runtime_error("cannot create a PDF: out of memory");
    }
    // Content streams stay uncompressed: a label's bars are a few hundred bytes, and a zlib
    // stream per page cost a third of the build time for little gain.
    HPDF_SetInfoAttr(doc.get(), HPDF_INFO_CREATOR, "Tessivane");
    return doc;
}

QByteArray haruBytes(HPDF_Doc doc, const HaruStatus& status) {
    raiseIfFailed(status);
    HPDF_SaveToStream(doc);
    raiseIfFailed(status);
    QByteArray bytes(static_cast<qsizetype>(HPDF_GetStreamSize(doc)), Qt::Uninitialized);
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
    HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
    raiseIfFailed(status);
    bytes.truncate(size);
    return bytes;
}

void drawBars(HPDF_Page page, const Code128Bars& symbol, const BarsArea& area, std::string& bars) {
    const double module = area.width / symbol.modules;
#ifdef Q_OS_WIN
    // libharu's DLL exports only its public calls: the bars go through its operators.
    Q_UNUSED(bars);
    HPDF_Page_GSave(page);
    HPDF_Page_SetGrayFill(page, 0);
    HPDF_Page_Concat(page, static_cast<HPDF_REAL>(module), 0, 0,
                     static_cast<HPDF_REAL>(area.height), static_cast<HPDF_REAL>(area.left),
                     static_cast<HPDF_REAL>(area.bottom));
    for (const Code128Bars::Bar& bar : symbol.bars) {
        HPDF_Page_Rectangle(page, static_cast<HPDF_REAL>(bar.start), 0,
                            static_cast<HPDF_REAL>(bar.width), 1);
    }
    HPDF_Page_Fill(page);
    HPDF_Page_GRestore(page);
#else
    // The bars go straight into the page's content stream: one matrix maps modules to points,
    // so each bar is a rectangle of whole numbers. libharu's operator calls clear a 512-byte
    // buffer and format four reals per rectangle, which made up most of the time.
    bars.assign("q 0 g ");
    appendNumber(bars, module, 5);
    bars += " 0 0 ";
    appendNumber(bars, area.height, 2);
    bars += ' ';
    appendNumber(bars, area.left, 2);
    bars += ' ';
    appendNumber(bars, area.bottom, 2);
    bars += " cm\n";
    for (const Code128Bars::Bar& bar : symbol.bars) {
        appendNumber(bars, bar.start);
        bars += " 0 ";
        appendNumber(bars, bar.width);
        bars += " 1 re\n";
    }
    bars += "f Q\n";
    const auto* attr = static_cast<const HPDF_PageAttr_Rec*>(page->attr);
    HPDF_Stream_Write(attr->stream, reinterpret_cast<const HPDF_BYTE*>(bars.data()),
                      static_cast<HPDF_UINT>(bars.size()));
#endif
}

} // namespace tessivane
