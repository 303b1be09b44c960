/*
 * Checks crops, scaling and quarter turns by following single pixels. A synthetic image stores
 * each pixel's position in its colour, the function under test changes the image, and the colour
 * read back tells which source pixel landed at a given place. Preset lookup and the matching
 * FFmpeg filters are compared directly.
 */
#include "core/ImageCrop.h"

#include <gtest/gtest.h>

using namespace tessivane;

namespace {

// Every pixel encodes its own position: red = x / 8, green = y / 8 (so wide images still fit
// in 8 bits), blue = x % 8 * 32 + y % 8.
QImage positional(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Pixel (1279, 719) becomes red 159, green 89 and blue 7 * 32 + 7 = 231. Coordinates
            // up to 2047 fit, as 2047 / 8 is 255.
            image.setPixel(x, y, qRgb(x / 8, y / 8, (x % 8) * 32 + y % 8));
        }
    }
    return image;
}

// Reverses positional: red 159 and blue 231 give x = 159 * 8 + 7 = 1279. A blended colour would
// decode to a wrong place, so this also proves that pixels are copied and not averaged.
QPoint sourceOf(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return {qRed(p) * 8 + qBlue(p) / 32, qGreen(p) * 8 + qBlue(p) % 32};
}

} // namespace

TEST(MediaPreset, LookupAndLabel) {
    EXPECT_EQ(MediaPreset::byId("768x1024").width, 768);
    // An unknown, an empty and a null id all fall back on 640x480.
    for (const QString& other : {QString("1024x768"), QString(""), QString()}) {
        EXPECT_EQ(MediaPreset::byId(other).id, "640x480");
    }
    EXPECT_EQ(MediaPreset::byId("768x1024").label(), QString::fromUtf8("768×1024"));
    ASSERT_EQ(MediaPreset::all().size(), 2);
    EXPECT_EQ(MediaPreset::all()[1].id, "768x1024");
    for (const MediaPreset& preset : MediaPreset::all()) {
        EXPECT_EQ(preset.resolutionClass, ResolutionClass::high) << preset.id.toStdString();
    }
}

TEST(CropAndResize, CutsTheCentreAndSamplesNearestPixels) {
    struct Case {
        int w, h;
        const char* preset;
        QPoint cutOrigin; // top-left of the kept area in the source
        QSize cut;
    };
    // The largest centred area with the preset's proportions is kept. From 1280x720, a 4:3 cut is
    // 720 * 4 / 3 = 960 wide and starts at (1280 - 960) / 2 = 160; a 3:4 cut is 540 wide and
    // starts at 370.
    for (const Case& c : std::vector<Case>{
             {1280, 720, "640x480", {160, 0}, {960, 720}},
             {1280, 720, "768x1024", {370, 0}, {540, 720}},
             {480, 640, "640x480", {0, 140}, {480, 360}},
             {640, 480, "640x480", {0, 0}, {640, 480}},
         }) {
        const MediaPreset& preset = MediaPreset::byId(c.preset);
        const QImage out = cropAndResizeImage(positional(c.w, c.h), preset);
        ASSERT_EQ(out.size(), QSize(preset.width, preset.height)) << c.w << "x" << c.h;
        for (const QPoint target : {QPoint(0, 0), QPoint(preset.width - 1, preset.height - 1),
                                    QPoint(preset.width / 2, preset.height / 3)}) {
            // Integer division rounds down: in the first case, target x 639 maps to 160 + 639 *
            // 960 / 640 = 160 + 958 = 1118.
            const QPoint expected(c.cutOrigin.x() + target.x() * c.cut.width() / preset.width,
                                  c.cutOrigin.y() + target.y() * c.cut.height() / preset.height);
            EXPECT_EQ(sourceOf(out, target.x(), target.y()), expected)
                << c.w << "x" << c.h << " → " << c.preset << " at " << target.x() << ","
                << target.y();
        }
    }
    // A null image still yields one of the preset's size.
    EXPECT_EQ(cropAndResizeImage(QImage(), MediaPreset::byId("640x480")).size(), QSize(640, 480));
}

TEST(Orientation, TurnsAndFilters) {
    const QImage image = positional(4, 2);
    EXPECT_EQ(correctCaptureOrientation(image, 4), image);
    const QImage turned = correctCaptureOrientation(image, 5);
    ASSERT_EQ(turned.size(), QSize(2, 4));
    // Clockwise: the bottom-left source pixel lands at the top-left.
    EXPECT_EQ(sourceOf(turned, 0, 0), QPoint(0, 1));
    // Minus one is a turn anticlockwise, which brings the top-right source pixel to the top-left.
    EXPECT_EQ(correctCaptureOrientation(image, -1).size(), QSize(2, 4));
    EXPECT_EQ(sourceOf(correctCaptureOrientation(image, -1), 0, 0), QPoint(3, 0));

    // Turns count modulo 4, so -1 equals 3 and 6 equals 2. A half turn is done with two flips, and
    // no turn needs no filter.
    EXPECT_EQ(effectiveCameraTurns(-1), 3);
    EXPECT_EQ(ffmpegOrientationVf(0), std::nullopt);
    EXPECT_EQ(ffmpegOrientationVf(1), "transpose=1");
    EXPECT_EQ(ffmpegOrientationVf(6), "hflip,vflip");
    EXPECT_EQ(ffmpegOrientationVf(-1), "transpose=2");
}
