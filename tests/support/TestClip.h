#pragma once

#include <QString>

namespace tessivane::test {

// Writes a one-second 320×240 H.264 clip made by ffmpeg's own test source; true on success.
bool makeTestClip(const QString& path);

} // namespace tessivane::test
