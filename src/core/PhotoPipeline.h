#pragma once

#include "core/MediaPreset.h"

#include <QByteArray>

namespace tessivane {

// Turns picture bytes into the stored photo: decode, turn clockwise by `quarterTurns`, crop
// and resize to the preset, encode as JPEG at quality 90. Bytes that do not decode come back
// unchanged (they are stored as they are).
QByteArray processPhotoBytes(const QByteArray& bytes, const MediaPreset& preset, int quarterTurns);

} // namespace tessivane
