/*
 * Builds the application's look as a palette, a font and one style sheet, and installs them on
 * QApplication. Installation runs in a fixed order: resources, the fonts read from them, then
 * palettes, font and sheet. The sheet selects on object names and on properties such as "role",
 * "tone" and "selected", so a widget whose property changes later has to go through restyle. For a
 * single widget's text colour, setTextColour bypasses the shared sheet with one set on the widget
 * itself.
 */
#include "theme/WorkstationTheme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStyle>
#include <QWidget>

// Stands outside the namespace because Q_INIT_RESOURCE declares the resource's init function where
// it is used. Inside tessivane the declaration would name a function of that namespace, and the
// link would fail.
static void registerThemeResources() {
    Q_INIT_RESOURCE(theme);
#ifdef TESSIVANE_PNG_ICONS
    // Named only under the define, so a build without this resource still links.
    Q_INIT_RESOURCE(png_icons);
#endif
}

namespace tessivane {

namespace {

// The colours are literals that repeat the tokens in colors: #2196F3 is colors::primary and
// #2C3E50 is colors::text, so a changed token has to be changed here too. Between equally specific
// rules the later one wins, so order matters: productRow's selected rule follows its hover rule,
// and a selected row keeps #E3F2FD under the mouse. The alpha in rgba() runs to 255, so 242 is
// about 95 % opaque and lets a little of the background through. The password character 8226 is
// the bullet, U+2022.
const char* const kStyleSheet = R"(
QWidget { color: #2C3E50; }
QFrame#wsCard, QFrame#wsPanel {
  background: rgba(255, 255, 255, 242); border-radius: 15px;
}
QLineEdit, QPlainTextEdit, QComboBox, QSpinBox, QDoubleSpinBox {
  background: white; border: 1.5px solid #E0E0E0; border-radius: 8px; padding: 6px 8px;
}
QLineEdit { lineedit-password-character: 8226; }
QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QSpinBox:focus, QDoubleSpinBox:focus {
  border: 2px solid #2196F3;
}
QLabel[role="fieldLabel"] { color: #6C757D; font-size: 13px; }
QLabel[role="hint"] { color: #6C757D; font-size: 12px; }
QLabel[role="error"] { color: #F44336; }
QLabel[role="sectionTitle"] { color: #2C3E50; font-size: 15px; font-weight: 700; padding-top: 6px; }
QLabel[role="switchLabel"] { color: #2C3E50; font-size: 14px; }
QPushButton[flat="true"] { border: none; color: #6C757D; background: transparent; }
QPushButton[flat="true"]:hover { color: #2196F3; }
QPushButton[tone="filled"], QPushButton[tone="tonal"], QPushButton[tone="outlined"] {
  border-radius: 8px; padding: 8px 16px; font-weight: 600;
}
QPushButton[tone="filled"] { background: #2196F3; color: white; border: none; }
QPushButton[tone="filled"]:hover { background: #1E88E5; }
QPushButton[tone="tonal"] { background: #E3F2FD; color: #1976D2; border: none; }
QPushButton[tone="tonal"]:hover { background: #BBDEFB; }
QPushButton[tone="outlined"] { background: transparent; color: #2C3E50; border: 1px solid #E0E0E0; }
QPushButton[tone="outlined"]:hover { background: #E3F2FD; }
QPushButton[tone="text"] {
  background: transparent; color: #2196F3; border: none; border-radius: 8px; padding: 8px 12px;
  font-weight: 600;
}
QPushButton[tone="text"]:hover { background: #E3F2FD; }
QPushButton[tone="text"]:disabled { color: #9E9E9E; }
QPushButton[tone="filled"]:disabled, QPushButton[tone="tonal"]:disabled,
QPushButton[tone="outlined"]:disabled { background: #EEEEEE; color: #9E9E9E; border: none; }
QPushButton[role="segment"] {
  background: white; color: #2C3E50; border: 1px solid #E0E0E0; padding: 8px 12px;
  font-weight: 600;
}
QPushButton[role="segment"]:checked { background: #E3F2FD; color: #1976D2; border-color: #90CAF9; }
QFrame[role="scaleTile"] { background: #F5F7FA; border: 1px solid #E0E0E0; border-radius: 10px; }
QFrame#barcodePreview { background: white; border: 1px solid #E0E0E0; border-radius: 10px; }
QFrame#wsDivider { background: #E0E0E0; max-height: 1px; min-height: 1px; }
QFrame#wsSnackBar { background: #323232; border-radius: 10px; }
QFrame#wsSnackBar[tone="error"] { background: #F44336; }
QFrame#wsSnackBar QLabel { color: white; }
QProgressBar[role="thinBar"] { background: #E0E0E0; border: none; border-radius: 3px; }
QProgressBar[role="thinBar"]::chunk { background: #2196F3; border-radius: 3px; }
QToolButton[role="iconButton"] { border: none; border-radius: 18px; padding: 6px; }
QToolButton[role="iconButton"]:hover { background: #E3F2FD; }
QFrame#productRow { background: transparent; border-radius: 8px; }
QFrame#productRow:hover { background: #F5F7FA; }
QFrame#productRow[selected="true"] { background: #E3F2FD; }
QLabel#productRowTitle { font-size: 15px; font-weight: 600; }
QLabel[role="pageTitle"] { font-size: 22px; font-weight: 800; }
QLabel[role="strong"] { font-weight: 600; }
QLabel[role="bold"] { font-weight: 700; }
QLabel[role="separator"] { color: #BDBDBD; }
QLabel[role="infoLabel"] { color: #6C757D; }
QLabel[role="infoValue"] { color: #2C3E50; font-weight: 600; }
QLabel#editWeightLine { font-size: 16px; font-weight: 600; }
QFrame#wsHeaderCard { background: rgba(255, 255, 255, 235); border-radius: 12px; }
QLabel#wsWorkflow {
  background: #FFF8E1; border: 1px solid #FFC107; border-radius: 6px; padding: 6px 10px;
  color: #795548;
}
QFrame#skuConflictBox { background: #FFF8E1; border: 1px solid #FFC107; border-radius: 8px; }
QFrame#wsSaleNotice { background: #FFF8E1; border: 1px solid #FFB300; border-radius: 8px; }
QFrame#wsSaleNotice QLabel#saleNoticeText { color: #4E342E; font-weight: 600; }
QFrame#wsSubmitAlert { border-radius: 8px; }
QFrame#wsSubmitAlert[tone="success"] { background: #E8F5E9; border: 1px solid #4CAF50; }
QFrame#wsSubmitAlert[tone="success"] QLabel { color: #1B5E20; }
QFrame#wsSubmitAlert[tone="error"] { background: #FFEBEE; border: 1px solid #F44336; }
QFrame#wsSubmitAlert[tone="error"] QLabel { color: #B71C1C; }
QToolButton#wsAlertRetry { color: #FFFFFF; background: #D32F2F; border: none; border-radius: 6px;
  padding: 4px 12px; font-weight: 600; }
QToolButton#wsAlertRetry:hover { background: #B71C1C; }
QFrame#wsGalleryTile { background: white; border: 1px solid #E0E0E0; border-radius: 10px; }
QWidget#wsRecBadge { background: rgba(244, 67, 54, 235); border-radius: 12px; }
QWidget#wsRecBadge[tone="saving"] { background: rgba(33, 150, 243, 235); }
QWidget#wsRecBadge QLabel {
  color: white; font-weight: 700; font-size: 12px; background: transparent;
}
QWidget#wsRecBadge QLabel#wsRecDot { background: white; border-radius: 4px; }
QPushButton#videoToggle { background: #2196F3; border: none; border-radius: 22px; }
QPushButton#videoToggle:hover { background: #1E88E5; }
QCheckBox[role="mediaCheck"] { font-size: 12px; color: #2C3E50; }
QLabel#mediaCheckStar { color: #F44336; font-weight: 700; }
QListWidget#logList { background: #1E1B2E; border-radius: 10px; padding: 6px; border: none; }
QScrollArea#railScroll, QScrollArea#railScroll > QWidget > QWidget { background: transparent; }
QScrollArea#railScroll QScrollBar:vertical { width: 4px; background: transparent; }
QScrollArea#railScroll QScrollBar::handle:vertical { background: #E0E0E0; border-radius: 2px; }
QScrollArea#railScroll QScrollBar::add-line, QScrollArea#railScroll QScrollBar::sub-line {
  height: 0;
}
QFrame#savedPathBanner { background: #E8F5E9; border: 1px solid #A5D6A7; border-radius: 10px; }
QFrame#savedPathBanner QPushButton { color: #2E7D32; font-weight: 600; }
)";

} // namespace

// Only fills a value and changes nothing in the application. setColor without a colour group sets
// the active, inactive and disabled groups alike, so a disabled widget looks different only where
// the sheet has a :disabled rule or the style dims it itself.
WorkstationTheme buildWorkstationTheme() {
    WorkstationTheme theme;
    QPalette& p = theme.palette;
    p.setColor(QPalette::Window, Qt::transparent);
    p.setColor(QPalette::WindowText, colors::text);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, colors::surface);
    p.setColor(QPalette::Text, colors::text);
    p.setColor(QPalette::Button, colors::surface);
    p.setColor(QPalette::ButtonText, colors::text);
    p.setColor(QPalette::Highlight, colors::primary);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, colors::primary);
    p.setColor(QPalette::PlaceholderText, colors::muted);
    p.setColor(QPalette::ToolTipBase, colors::surface);
    p.setColor(QPalette::ToolTipText, colors::text);
    // Looked up by family name, so the bundled files must be registered before text is drawn, or
    // Qt substitutes another family.
    theme.font = QFont(QStringLiteral("Source Sans 3"));
    // Pixels rather than points, the same unit as the font sizes in the sheet.
    theme.font.setPixelSize(14);
    // Latin-1 maps each byte to one character, so the sheet has to stay plain ASCII; a UTF-8
    // character typed into it would come out as several wrong ones.
    theme.styleSheet = QString::fromLatin1(kStyleSheet);
    return theme;
}

void ensureThemeResources() {
    // The initialiser of a function-local static runs once, even with several threads calling, so
    // later calls cost next to nothing.
    static const bool registered = [] {
        registerThemeResources();
        return true;
    }();
    Q_UNUSED(registered);
}

void installWorkstationTheme(QApplication& app) {
    // Has to come first: the font paths below start with ":/" and resolve only once the resource
    // is registered.
    ensureThemeResources();
    // Each weight is a file of its own: "600SemiBold" gives ":/fonts/SourceSans3_600SemiBold.ttf".
    // The sheet asks for 600, 700 and 800 by number.
    for (const char* weight :
         {"400Regular", "500Medium", "600SemiBold", "700Bold", "800ExtraBold"}) {
        QFontDatabase::addApplicationFont(
            QStringLiteral(":/fonts/SourceSans3_%1.ttf").arg(QLatin1String(weight)));
    }
    const WorkstationTheme theme = buildWorkstationTheme();
    // Set before the class palettes below, because a palette set without a class name overrides
    // those set earlier for single classes.
    QApplication::setPalette(theme.palette);
    // The style draws a tick box's and a radio button's outline from the window colour, which
    // is transparent for the gradient to show: they get a solid one, or their frames vanish.
    QPalette indicators = theme.palette;
    indicators.setColor(QPalette::Window, colors::surface);
    for (const char* kind : {"QCheckBox", "QRadioButton"}) {
        // The class name also covers subclasses, so a widget derived from QCheckBox gets the solid
        // colour too.
        QApplication::setPalette(indicators, kind);
    }
    QApplication::setFont(theme.font);
    // Where the sheet names a colour it wins over the palette, which still serves whatever the
    // sheet leaves out.
    app.setStyleSheet(theme.styleSheet);
}

// Qt matches property selectors when a widget is polished, so setting a property alone leaves the
// old look. Unpolishing first drops the rules already applied. The widget must not be null.
void restyle(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    // findChildren goes through all levels, not just direct children. This is needed for rules
    // that reach down from a parent: a QLabel inside wsSubmitAlert takes its colour from the
    // frame's "tone", though nothing on the label itself changed.
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        child->style()->unpolish(child);
        child->style()->polish(child);
    }
}

// For colors::error the text is "color: #f44336;", and with bold "color: #f44336; font-weight:
// bold;". name() leaves out the alpha, so a translucent colour comes out opaque.
void setTextColour(QWidget* widget, const QColor& colour, bool bold) {
    const QString style =
        QStringLiteral("color: %1;%2")
            .arg(colour.name(), bold ? QStringLiteral(" font-weight: bold;") : QString());
    // Compares and replaces the widget's whole sheet, so any other rules set on that widget are
    // lost. Having no selector, the style also reaches the widget's children.
    if (widget->styleSheet() != style) {
        widget->setStyleSheet(style);
    }
}

} // namespace tessivane
