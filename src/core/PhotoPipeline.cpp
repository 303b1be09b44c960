#include "core/PhotoPipeline.h"

#include "core/ImageCrop.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>

namespace tessivane {

namespace {

// Decodes the picture no larger than the crop needs: a JPEG decoder scales by 1/2, 1/4 or 1/8
// while it decodes, so a 48-megapixel photo never lies in memory at full size. The divisor is
// the largest that still leaves the kept part at least as large as the preset.
QImage decodeFor(const QByteArray& bytes, const MediaPreset& preset, int quarterTurns) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const QSize turned = (quarterTurns & 1) != 0 ? full.transposed() : full;
        const QSize kept = presetCropRect(turned, preset).size();
        for (const int divisor : {8, 4, 2}) {
            if (kept.width() / divisor >= preset.width &&
                kept.height() / divisor >= preset.height) {
                reader.setScaledSize(QSize((full.width() + divisor - 1) / divisor,
                                           (full.height() + divisor - 1) / divisor));
                break;
            }
        }
    }
    return reader.read();
}

} // namespace

QByteArray processPhotoBytes(const QByteArray& bytes, const MediaPreset& preset, int quarterTurns) {
    const QImage image = decodeFor(bytes, preset, quarterTurns);
    if (image.isNull()) {
        return bytes;
    }
    const QImage result =
        cropAndResizeImage(correctCaptureOrientation(image, quarterTurns), preset);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    result.save(&buffer, "JPG", 90);
    return jpeg;
}

} // namespace tessivane
