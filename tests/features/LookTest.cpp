/*
 * Checks the look of the application by rendering widgets and reading back pixels, palette colours
 * and geometry. One test applies the workstation style sheet to a small window, another measures a
 * page inside the shell, and the last examines icon pixmaps directly. The widget tests show their
 * window and process events first, because styles and layout sizes are settled only then.
 */
#include "features/shell/AppShell.h"
#include "providers/AuthProviders.h"
#include "providers/Registry.h"
#include "support/QtPrinters.h"
#include "theme/ElidedLabel.h"
#include "theme/Icons.h"
#include "theme/WorkstationTheme.h"
#include "theme/WsPanel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tessivane;

TEST(Look, OutlinedButtonsPasswordDotsAndCutPanelTitles) {
    QWidget root;
    root.setStyleSheet(buildWorkstationTheme().styleSheet);
    auto* column = new QVBoxLayout(&root);
    auto* outlined = new QPushButton("Refresh");
    outlined->setProperty("tone", "outlined");
    auto* password = new QLineEdit();
    password->setEchoMode(QLineEdit::Password);
    // The title is far too long for the 200 px window, which forces the label to shorten it.
    auto* panel = new WsPanel("Weight data of the scale on the workstation", new QLabel("body"));
    column->addWidget(outlined);
    column->addWidget(password);
    column->addWidget(panel);
    root.resize(200, 300);
    root.show();
    QCoreApplication::processEvents();

    EXPECT_EQ(outlined->palette().color(QPalette::ButtonText).name(), "#2c3e50");
    const QImage image = outlined->grab().toImage();
    // The leftmost column at half height lies on the button's border, away from the corners and
    // the text.
    EXPECT_EQ(image.pixelColor(0, image.height() / 2).name(), "#e0e0e0");
    EXPECT_EQ(
        password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password),
        0x2022);
    const auto* title = panel->findChild<ElidedLabel*>("panelTitle");
    // The shown text ends in an ellipsis (U+2026) while the label keeps the full title.
    EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
    EXPECT_EQ(title->fullText(), "Weight data of the scale on the workstation");
}

TEST(Look, TheShellsPageFillsTheWindowsHeight) {
    Registry registry;
    registry.overrideWith(authUserProvider, [](Ref&) -> QCoro::Task<std::optional<AuthUser>> {
        co_return std::nullopt;
    });
    AppShell shell(registry);
    auto* page = new QWidget();
    shell.showPage(page, "/");
    shell.resize(1000, 800);
    shell.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(page->geometry().top(), 0);
    EXPECT_EQ(page->height(), 800);
}

TEST(Look, SymbolsAreDrawnInTheColourAsked) {
    const QImage outline = iconPixmap("dashboard", colors::muted, 22).toImage();
    const QImage filled = iconPixmap("dashboard", colors::selected, 22, 2, true).toImage();
    ASSERT_EQ(outline.size(), QSize(22, 22));
    // A scale of 2 doubles the pixels of the same 22 px icon, giving 44 × 44.
    ASSERT_EQ(filled.size(), QSize(44, 44));
    const auto coloursOf = [](const QImage& image) {
        QSet<QString> colours;
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Only opaque pixels count: the smoothed edges are partly transparent and could
                // give slightly different colours after rounding.
                if (c.alpha() == 255) {
                    colours.insert(c.name());
                    ++inked;
                }
            }
        }
        return std::make_pair(colours, inked);
    };
    const auto [outlineColours, outlineInk] = coloursOf(outline);
    const auto [filledColours, filledInk] = coloursOf(filled);
    EXPECT_EQ(outlineColours, QSet<QString>{"#6c757d"});
    EXPECT_EQ(filledColours, QSet<QString>{"#1976d2"});
    // The filled variant covers more of its square than the outline does.
    EXPECT_GT(filledInk / 4, outlineInk);
}
