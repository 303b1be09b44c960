/*
 * Keeps a column of line widgets in step with a list of media. setMedia is the one way in: it
 * stores the list, throws the old lines away and builds new ones, or a single hint when the list
 * is empty. Clicks on a line change nothing here; they go out as openRequested or removeRequested,
 * and the owner answers by calling setMedia with the new list.
 */
#include "features/workstation/widgets/UploadedFilesList.h"

#include "theme/Icons.h"
#include "theme/WorkstationTheme.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace tessivane {

namespace {

QString nameOf(const LocalMedia& medium) {
    return medium.remoteUrl.isEmpty() ? QFileInfo(medium.localPath).fileName() : medium.remoteUrl;
}

} // namespace

UploadedFilesList::UploadedFilesList(QWidget* parent)
    : QWidget(parent)
    , _lines(new QVBoxLayout(this)) {
    _lines->setContentsMargins(0, 0, 0, 0);
    _lines->setSpacing(2);
}

void UploadedFilesList::setMedia(const QList<LocalMedia>& media, const L10n& l10n) {
    const QString emptyText = l10n.t(QStringLiteral("ws.no_files"));
    // An unchanged list keeps its widgets. The empty text is compared too, so a change of language
    // rebuilds the lines, and the count test makes the first call build even if both values equal
    // the initial empty ones.
    if (media == _media && emptyText == _emptyText && _lines->count() > 0) {
        return;
    }
    _media = media;
    _emptyText = emptyText;
    // A line may be removed from inside its own button's click: it goes later.
    while (QLayoutItem* item = _lines->takeAt(0)) {
        // deleteLater keeps the widget alive until the event loop runs again, so it is hidden now
        // to stay out of the new lines' way. takeAt hands over the layout item, which does not own
        // its widget and is deleted separately.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    if (media.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("<i>%1</i>").arg(emptyText.toHtmlEscaped()));
        none->setProperty("role", "hint");
        _lines->addWidget(none);
        return;
    }
    for (const LocalMedia& medium : media) {
        auto* line = new QWidget();
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto* icon = new QLabel();
        icon->setPixmap(
            iconPixmap(medium.isVideo() ? QStringLiteral("videocam") : QStringLiteral("image"),
                       colors::muted, 16, devicePixelRatioF()));
        // The label shows rich text, so a name such as "a&b.jpg" must be escaped or it would be
        // read as markup.
        auto* name = new QLabel(QStringLiteral("<a href=\"#\" style=\"color:#1976D2\">%1</a>")
                                    .arg(nameOf(medium).toHtmlEscaped()));
        name->setToolTip(medium.localPath);
        name->setMinimumWidth(0);
        // With the Ignored policy a long address does not widen the panel; the label takes the
        // width that the row's stretch gives it.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The medium is captured by copy, because the loop's reference is gone by the time the
        // link is clicked.
        connect(name, &QLabel::linkActivated, this, [this, medium] { emit openRequested(medium); });
        auto* remove = new QToolButton();
        remove->setAutoRaise(true);
        remove->setIcon(themedIcon(QStringLiteral("close"), colors::error));
        remove->setIconSize(QSize(14, 14));
        remove->setCursor(Qt::PointingHandCursor);
        remove->setAccessibleName(QStringLiteral("×"));
        connect(remove, &QToolButton::clicked, this,
                [this, id = medium.id] { emit removeRequested(id); });
        row->addWidget(icon);
        row->addWidget(name, 1);
        row->addWidget(remove);
        _lines->addWidget(line);
    }
}

QStringList UploadedFilesList::names() const {
    QStringList names;
    for (const LocalMedia& medium : _media) {
        names.append(nameOf(medium));
    }
    return names;
}

} // namespace tessivane
