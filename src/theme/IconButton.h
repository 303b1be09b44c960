#pragma once

#include <QColor>
#include <QString>

class QToolButton;

namespace tessivane {

// A flat round-hover button that shows only a symbol (theme/Icons), 20 px unless told.
QToolButton* makeIconButton(const QString& icon, const QColor& colour, const QString& objectName,
                            int iconSize = 20);

} // namespace tessivane
