#include "core/PhotoPipeline.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace tessivane;

namespace {

// A camera-sized JPEG in three upright stripes: red, green, blue from left to right.
QByteArray stripedJpeg(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, w / 3, h, Qt::red);
    painter.fillRect(w / 3, 0, w / 3 + 1, h, Qt::green);
    painter.fillRect(2 * w / 3, 0, w - 2 * w / 3, h, Qt::blue);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

// The dominant channel of a pixel: 0 red, 1 green, 2 blue.
int channelAt(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    const int values[] = {qRed(p), qGreen(p), qBlue(p)};
    return int(std::max_element(values, values + 3) - values);
}

} // namespace

TEST(PhotoPipeline, AFortyEightMegapixelPhotoIsCutFromItsCentre) {
    const QByteArray photo = stripedJpeg(8000, 6000);
    const MediaPreset& portrait = MediaPreset::byId("768x1024");
    QImage result;
    ASSERT_TRUE(result.loadFromData(processPhotoBytes(photo, portrait, 0), "JPG"));
    ASSERT_EQ(result.size(), QSize(768, 1024));
    // The kept 4500 columns start at 1750: a fifth red, the middle green, a fifth blue.
    EXPECT_EQ(channelAt(result, 20, 512), 0);
    EXPECT_EQ(channelAt(result, 384, 512), 1);
    EXPECT_EQ(channelAt(result, 747, 512), 2);

    // Turned a quarter clockwise the stripes lie across, red at the top.
    ASSERT_TRUE(result.loadFromData(processPhotoBytes(photo, portrait, 1), "JPG"));
    ASSERT_EQ(result.size(), QSize(768, 1024));
    EXPECT_EQ(channelAt(result, 384, 20), 0);
    EXPECT_EQ(channelAt(result, 384, 512), 1);
    EXPECT_EQ(channelAt(result, 384, 1003), 2);
}
