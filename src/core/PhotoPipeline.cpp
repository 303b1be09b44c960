#include "core/PhotoPipeline.h"

#include "core/ImageCrop.h"

#include <QBuffer>
#include <QImage>

namespace tessivane {

QByteArray processPhotoBytes(const QByteArray& bytes, const MediaPreset& preset, int quarterTurns) {
    QImage image;
    if (!image.loadFromData(bytes)) {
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
