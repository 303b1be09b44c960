#include "services/BarcodePdfService.h"

#include "core/Background.h"
#include "core/Code128.h"
#include "core/ExportDirectory.h"

#include <QDir>
#include <QSaveFile>

#include <array>
#include <charconv>
#include <hpdf.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace tessivane {

namespace {

constexpr double kMargin = 4;
constexpr double kSymbolWidth = 136;
constexpr double kSymbolHeight = 54;
constexpr double kFontSize = 9;

struct DocDeleter {
    void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};
using Doc = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocDeleter>;

// libharu reports failures through this handler; the first one is kept and raised once the
// library has returned (throwing through its C frames is not allowed).
struct HaruStatus {
    HPDF_STATUS error = HPDF_OK;
    HPDF_STATUS detail = 0;
};

void HPDF_STDCALL onHaruError(HPDF_STATUS error, HPDF_STATUS detail, void* data) {
    auto* status = static_cast<HaruStatus*>(data);
    if (status->error == HPDF_OK) {
        status->error = error;
        status->detail = detail;
    }
}

void raiseIfFailed(const HaruStatus& status) {
    if (status.error != HPDF_OK) {
        throw std::runtime_error(QStringLiteral("PDF library error 0x%1 (%2)")
                                     .arg(status.error, 4, 16, QLatin1Char('0'))
                                     .arg(status.detail)
                                     .toStdString());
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
    const double module = kSymbolWidth / symbol.modules;

#ifdef Q_OS_WIN
    // libharu's DLL exports only its public calls: the bars go through its operators.
    Q_UNUSED(bars);
    HPDF_Page_GSave(page);
    HPDF_Page_SetGrayFill(page, 0);
    HPDF_Page_Concat(page, static_cast<HPDF_REAL>(module), 0, 0, static_cast<HPDF_REAL>(barsHeight),
                     static_cast<HPDF_REAL>(left), static_cast<HPDF_REAL>(barsBottom));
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
    appendNumber(bars, barsHeight, 2);
    bars += ' ';
    appendNumber(bars, left, 2);
    bars += ' ';
    appendNumber(bars, barsBottom, 2);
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
    const Doc doc(HPDF_New(onHaruError, &status));
    if (!doc) {
        throw std::runtime_error("cannot create a PDF: out of memory");
    }
    // Content streams stay uncompressed: a label's bars are a few hundred bytes, and a zlib
    // stream per page cost a third of the build time for little gain.
    HPDF_SetInfoAttr(doc.get(), HPDF_INFO_CREATOR, "Tessivane");
    const HPDF_Font font = HPDF_GetFont(doc.get(), "Helvetica", "WinAnsiEncoding");
    raiseIfFailed(status);
    std::string bars;
    for (const QString& value : values) {
        drawLabel(doc.get(), font, value, bars);
        raiseIfFailed(status);
    }
    HPDF_SaveToStream(doc.get());
    raiseIfFailed(status);
    QByteArray bytes(static_cast<qsizetype>(HPDF_GetStreamSize(doc.get())), Qt::Uninitialized);
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
    HPDF_ReadFromStream(doc.get(), reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
    raiseIfFailed(status);
    bytes.truncate(size);
    return bytes;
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
        const QByteArray bytes = buildPdfNow(values);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.commit()) {
            throw std::runtime_error(
                ("cannot write " + path + ": " + file.errorString()).toStdString());
        }
        // The worker calls the lambda as const: its copy of the path is returned as a copy.
        return path; // NOLINT(performance-no-automatic-move)
    });
    co_return co_await writing;
}

} // namespace tessivane
