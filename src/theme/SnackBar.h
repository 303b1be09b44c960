#pragma once

#include <QString>

class QWidget;

namespace tessivane {

// Shows a short notice floating at the bottom of `anchor`'s window (radius 10) for a few
// seconds; an error notice is red.
void showSnackBar(QWidget* anchor, const QString& text, bool error = false);

} // namespace tessivane
