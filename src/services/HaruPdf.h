#pragma once

#include "core/Code128.h"

#include <QByteArray>

#include <hpdf.h>
#include <memory>
#include <string>
#include <type_traits>

namespace tessivane {

// What the PDFs built with libharu share.

struct HaruDocDeleter {
    void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};
using HaruDoc = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, HaruDocDeleter>;

// libharu reports failures through its handler; the first one is kept and raised once the
// library has returned (throwing through its C frames is not allowed).
struct HaruStatus {
    HPDF_STATUS error = HPDF_OK;
    HPDF_STATUS detail = 0;
};

// A runtime_error naming the first failure, if there was one.
void raiseIfFailed(const HaruStatus& status);
// A new document whose failures go to `status`.
HaruDoc newHaruDoc(HaruStatus& status);
// The document's bytes.
QByteArray haruBytes(HPDF_Doc doc, const HaruStatus& status);

// Where a symbol's bars go on a page, in points from its bottom left corner.
struct BarsArea {
    double left = 0;
    double bottom = 0;
    double width = 0;
    double height = 0;
};
// Draws the bars black, filling the area's width; `bars` is scratch space reused from page to
// page.
void drawBars(HPDF_Page page, const Code128Bars& symbol, const BarsArea& area, std::string& bars);

} // namespace tessivane
