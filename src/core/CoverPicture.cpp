/*
 * Works out a reduced decode size from the picture's header before any pixels are read, then lets
 * the reader scale and turn it.
 */
#include "core/CoverPicture.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace tessivane {

QImage readCoverPicture(const QString& path, QSize box) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && !size.isEmpty() && !box.isEmpty()) {
        // Turned a quarter, the picture's sides swap.
        const bool turned =
            reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize upright = turned ? size.transposed() : size;
        // The larger ratio makes both sides reach the box: 4000x3000 into 400x400 gives 0.133, so
        // about 534x400.
        const double scale = std::max(double(box.width()) / upright.width(),
                                      double(box.height()) / upright.height());
        if (scale < 1.0) {
            // Scaling happens before the turn, hence the unturned sides here.
            reader.setScaledSize(QSize(std::max(1, int(std::ceil(size.width() * scale))),
                                       std::max(1, int(std::ceil(size.height() * scale)))));
        }
    }
    return reader.read();
}

} // namespace tessivane
