#pragma once

#include <QColor>
#include <QString>

class QPushButton;
class QToolButton;

namespace tessivane {

// A flat round-hover button that shows only a symbol (theme/Icons), 20 px unless told.
QToolButton* makeIconButton(const QString& icon, const QColor& colour, const QString& objectName,
                            int iconSize = 20);

// A text button in one of the theme's tones ("filled", "tonal", "outlined", "text").
QPushButton* makeToneButton(const char* tone, const QString& objectName, const QString& text = {});

} // namespace tessivane
