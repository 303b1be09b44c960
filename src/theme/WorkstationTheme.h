#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;
class QWidget;

namespace tessivane {

// The colours that carry meaning across the screens.
namespace colors {
inline const QColor primary{0x21, 0x96, 0xF3};
inline const QColor secondary{0xFF, 0x98, 0x00};
inline const QColor error{0xF4, 0x43, 0x36};
inline const QColor success{0x4C, 0xAF, 0x50};
inline const QColor surface{0xFA, 0xFA, 0xFC};
inline const QColor text{0x2C, 0x3E, 0x50};
inline const QColor muted{0x6C, 0x75, 0x7D};
inline const QColor outline{0xE0, 0xE0, 0xE0};
inline const QColor selected{0x19, 0x76, 0xD2};
inline const QColor brandStart{0x66, 0x7E, 0xEA};
inline const QColor brandEnd{0x76, 0x4B, 0xA2};
} // namespace colors

struct WorkstationTheme {
    QPalette palette;
    QFont font;
    QString styleSheet;
};

// The light workstation theme: Source Sans 3 text in #2C3E50, the colour tokens as palette
// roles, and one style sheet for cards, inputs, buttons and snack bars.
WorkstationTheme buildWorkstationTheme();
// Registers the bundled typeface and installs the theme on the application.
void installWorkstationTheme(QApplication& app);
// Makes the bundled fonts and icons readable (":/fonts", ":/icons"); once is enough.
void ensureThemeResources();

// Applies the style sheet again to a widget and its children after a property the sheet
// selects on (a "tone", "selected") changed.
void restyle(QWidget* widget);

// Gives a widget's text a colour (and weight) of its own. Views that follow a live source call
// it on every change, so an unchanged style is not set again (each set restyles the widget).
void setTextColour(QWidget* widget, const QColor& colour, bool bold = false);

} // namespace tessivane
