/*
 * Has zint lay the symbol out as vector rectangles in memory, then converts these to whole-module
 * positions, so a caller can draw the bars at any scale.
 */
#include "core/Code128.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <zint.h>

namespace tessivane {

namespace {

// Frees the symbol on the throwing paths too; the error text is copied out of it before that
// happens.
struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

} // namespace

Code128Bars encodeCode128(const QString& value) {
    const std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        throw std::runtime_error("cannot encode a barcode: out of memory");
    }
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    const QByteArray utf8 = value.toUtf8();
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()),
        static_cast<int>(utf8.size()), 0);
    // Codes below ZINT_ERROR are warnings and pass. The width check also keeps the division below
    // from dividing by zero.
    if (status >= ZINT_ERROR || !symbol->vector || symbol->width <= 0) {
        throw std::runtime_error("cannot encode \"" + utf8.toStdString() +
                                 "\" as Code 128: " + symbol->errtxt);
    }
    // Vector units per module: the symbol is exactly `width` modules wide here.
    const double unit = double(symbol->vector->width) / symbol->width;
    Code128Bars result;
    result.modules = symbol->width;
    // With a unit of 2, a rectangle at x 22 and 4 wide becomes start 11, width 2.
    for (const zint_vector_rect* rect = symbol->vector->rectangles; rect; rect = rect->next) {
        result.bars.append({static_cast<int>(std::lround(rect->x / unit)),
                            static_cast<int>(std::lround(rect->width / unit))});
    }
    return result;
}

} // namespace tessivane
