#pragma once

namespace tessivane {

// How much resolution a camera is asked for: low ≈ 240p, medium ≈ 480p, high ≈ 720p,
// veryHigh ≈ 1080p; the camera gives the nearest it offers.
enum class ResolutionClass { low, medium, high, veryHigh };

} // namespace tessivane
