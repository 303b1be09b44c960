/*
 * Cuts pictures to a preset's shape and size, and turns captures upright. cropAndResizeImage lets
 * presetCropRect choose the area and samples it directly from the source. The image turn and the
 * ffmpeg filter both reduce their count through effectiveCameraTurns, so photos and videos agree.
 */
#include "core/ImageCrop.h"

#include <QTransform>

#include <cmath>

namespace tessivane {

namespace {

// Nearest-neighbour resize of the `cut` area of `source` to w × h: target column x takes
// column floor(x × cut width / w) of the area, the same for rows. Sampling straight from the
// source spares a copy of the area.
QImage resizeNearest(const QImage& source, const QRect& cut, int w, int h) {
    if (cut.width() == w && cut.height() == h) {
        return source.copy(cut);
    }
    // Both formats use 32 bits per pixel, which the QRgb pointers below depend on.
    const QImage::Format format =
        source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage src = source.convertToFormat(format);
    QImage out(w, h, format);
    // An empty source or area gives a black picture, and the loops never index missing pixels.
    if (src.isNull() || cut.isEmpty() || out.isNull()) {
        out.fill(Qt::black);
        return out;
    }
    // Computed once for all rows. With a cut of width 300 at left 50 and w = 100, x = 99 takes
    // column 50 + 297 = 347.
    std::vector<int> columns(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) {
        columns[static_cast<std::size_t>(x)] =
            cut.left() + static_cast<int>((static_cast<qint64>(x) * cut.width()) / w);
    }
    for (int y = 0; y < h; ++y) {
        const int sy = cut.top() + static_cast<int>((static_cast<qint64>(y) * cut.height()) / h);
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            line[x] = in[columns[static_cast<std::size_t>(x)]];
        }
    }
    return out;
}

} // namespace

// A 4000 × 3000 picture with a square preset keeps 3000 columns from left (4000 − 3000) / 2 = 500;
// a taller one loses rows instead. An equal ratio or an empty size leaves the whole rectangle.
QRect presetCropRect(QSize size, const MediaPreset& preset) {
    const int W = size.width();
    const int H = size.height();
    const double target = static_cast<double>(preset.width) / preset.height;
    const double ratio = H > 0 ? static_cast<double>(W) / H : 0.0;
    QRect cut(0, 0, W, H);
    if (W > 0 && H > 0 && ratio > target) {
        const int kept = static_cast<int>(std::lround(H * target));
        const int left = static_cast<int>(std::lround((W - kept) / 2.0));
        cut = QRect(left, 0, kept, H);
    } else if (W > 0 && H > 0 && ratio < target) {
        const int kept = static_cast<int>(std::lround(W / target));
        const int top = static_cast<int>(std::lround((H - kept) / 2.0));
        cut = QRect(0, top, W, kept);
    }
    return cut;
}

QImage cropAndResizeImage(const QImage& image, const MediaPreset& preset) {
    return resizeNearest(image, presetCropRect(image.size(), preset), preset.width, preset.height);
}

int effectiveCameraTurns(int turns) {
    return turns & 3;
}

// An odd number of turns swaps width and height.
QImage correctCaptureOrientation(const QImage& image, int turns) {
    const int effective = effectiveCameraTurns(turns);
    if (effective == 0) {
        return image;
    }
    return image.transformed(QTransform().rotate(90.0 * effective));
}

// One turn is clockwise and three are a single counter-clockwise turn; no value means that no
// filter is needed.
std::optional<QString> ffmpegOrientationVf(int turns) {
    switch (effectiveCameraTurns(turns)) {
    case 1:
        return QStringLiteral("transpose=1");
    case 2:
        return QStringLiteral("hflip,vflip");
    case 3:
        return QStringLiteral("transpose=2");
    default:
        return std::nullopt;
    }
}

} // namespace tessivane
