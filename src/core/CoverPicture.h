#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace tessivane {

// Reads the picture file at `path` decoded just large enough to cover `box` (JPEG decodes at a
// fraction of its size), turned as its EXIF says. A null image when the file is not a picture.
QImage readCoverPicture(const QString& path, QSize box);

} // namespace tessivane
