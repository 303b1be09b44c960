#pragma once

class QWidget;

namespace tessivane {

// A soft drop shadow under a card: blur radius, downward offset and opacity (0–255).
void applyCardShadow(QWidget* card, int blur, int offsetY, int alpha);

} // namespace tessivane
