/*
 * Lays out the notice about a saved file and turns clicks on its three buttons into signals. It
 * never touches the file, the clipboard or its own visibility: whoever creates it connects the
 * signals and removes it. The texts are taken once at construction, so another path or language
 * needs a new banner.
 */
#include "features/barcode/SavedPathBanner.h"

#include "theme/Icons.h"
#include "theme/WorkstationTheme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessivane {

namespace {

const QColor kGreen(0x2E, 0x7D, 0x32);

QPushButton* textButton(const QString& text, const char* icon, const char* name) {
    auto* button = new QPushButton(text);
    button->setIcon(themedIcon(QLatin1String(icon), kGreen));
    button->setObjectName(QLatin1String(name));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

SavedPathBanner::SavedPathBanner(const Texts& texts, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("savedPathBanner"));
    auto* check = new QLabel();
    // The ratio comes from the application, which reports the highest one among the screens,
    // because the banner isn't on a particular screen yet while it is being built.
    check->setPixmap(iconPixmap(QStringLiteral("check_circle"), colors::success, 22,
                                qApp->devicePixelRatio(), true));
    auto* title = new QLabel(texts.title);
    title->setProperty("role", "bold");
    auto* path = new QLabel(texts.path);
    path->setObjectName(QStringLiteral("savedPath"));
    // By default a label guesses whether its text is rich text; a path containing something like
    // <b> would then lose those characters.
    path->setTextFormat(Qt::PlainText);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Lets a long path continue on further lines instead of forcing the banner wider. Wrapping
    // prefers word boundaries, so a long unbroken part may still set a minimum width.
    path->setWordWrap(true);
    QFont mono(QStringLiteral("monospace"));
    // If no font family of that name is installed, the hint makes Qt look for another fixed-width
    // font.
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    path->setFont(mono);
    auto* copy = textButton(texts.copyLabel, "content_copy", "copyPath");
    auto* reveal = textButton(texts.revealLabel, "folder_open", "revealPath");
    auto* close = new QPushButton();
    close->setIcon(themedIcon(QStringLiteral("close"), colors::muted));
    close->setObjectName(QStringLiteral("closeBanner"));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(QStringLiteral("Close"));

    auto* text = new QVBoxLayout();
    text->setSpacing(4);
    text->addWidget(title);
    text->addWidget(path);
    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(copy);
    buttons->addWidget(reveal);
    buttons->addStretch();
    text->addLayout(buttons);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 8, 10);
    row->addWidget(check, 0, Qt::AlignTop);
    row->addLayout(text, 1);
    row->addWidget(close, 0, Qt::AlignTop);

    // Signal to signal: the banner adds no handling of its own between click and listener.
    connect(copy, &QPushButton::clicked, this, &SavedPathBanner::copyRequested);
    connect(reveal, &QPushButton::clicked, this, &SavedPathBanner::revealRequested);
    connect(close, &QPushButton::clicked, this, &SavedPathBanner::closeRequested);
}

} // namespace tessivane
