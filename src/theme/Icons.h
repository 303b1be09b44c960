#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tessivane {

// The program's icons: Material Symbols in their outlined style (resources/icons, Apache-2.0;
// scripts/add-icons brings more), drawn in the colour the caller gives. `name` is the symbol's
// name ("dashboard"); `filled` picks its filled variant ("dashboard-fill").

// The icon as a square pixmap of `size` logical pixels for a screen of `devicePixelRatio`.
QPixmap iconPixmap(const QString& name, const QColor& colour, int size, qreal devicePixelRatio = 1,
                   bool filled = false);

// The icon for buttons and labels, sharp at every size; dimmed when disabled.
QIcon themedIcon(const QString& name, const QColor& colour, bool filled = false);

// The program's own mark, for its windows.
QIcon applicationIcon();

} // namespace tessivane
