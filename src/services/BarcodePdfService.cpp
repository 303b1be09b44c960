#include "services/BarcodePdfService.h"

#include "core/Background.h"
#include "core/Code128.h"
#include "core/ExportDirectory.h"

#include <QDir>
#include <QSaveFile>

#include <hpdf.h>
#include <memory>
#include <stdexcept>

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

void drawLabel(HPDF_Doc doc, HPDF_Font font, const QString& value) {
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

    HPDF_Page_SetRGBFill(page, 0, 0, 0);
    for (const Code128Bars::Bar& bar : symbol.bars) {
        HPDF_Page_Rectangle(page, static_cast<HPDF_REAL>(left + bar.start * module),
                            static_cast<HPDF_REAL>(barsBottom),
                            static_cast<HPDF_REAL>(bar.width * module),
                            static_cast<HPDF_REAL>(barsHeight));
    }
    HPDF_Page_Fill(page);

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
    HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
    HPDF_SetInfoAttr(doc.get(), HPDF_INFO_CREATOR, "Tessivane");
    const HPDF_Font font = HPDF_GetFont(doc.get(), "Helvetica", "WinAnsiEncoding");
    raiseIfFailed(status);
    for (const QString& value : values) {
        drawLabel(doc.get(), font, value);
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
        return path;
    });
    co_return co_await writing;
}

} // namespace tessivane
