#pragma once

#include "core/MediaPreset.h"

#include <QImage>
#include <QString>

#include <optional>

namespace tessivane {

// Centre-crops the image to the preset's aspect ratio and scales it to exactly the preset's
// size by nearest-neighbour sampling. An image without pixels counts as 0 × 0.
// The centred part of a picture of `size` that has the preset's aspect ratio.
QRect presetCropRect(QSize size, const MediaPreset& preset);
QImage cropAndResizeImage(const QImage& image, const MediaPreset& preset);

// The lowest two bits of a clockwise quarter-turn count (−1 gives 3).
int effectiveCameraTurns(int turns);
// The image turned clockwise by effectiveCameraTurns(turns) × 90°.
QImage correctCaptureOrientation(const QImage& image, int turns);
// The ffmpeg filter that performs the turn: none, "transpose=1", "hflip,vflip", "transpose=2".
std::optional<QString> ffmpegOrientationVf(int turns);

} // namespace tessivane
