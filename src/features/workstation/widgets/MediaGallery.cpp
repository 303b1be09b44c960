/*
 * Lays media out as equally wide tiles with a thumbnail and two small buttons, wrapping to the
 * width at hand. setItems compares the new list with the shown one and rebuilds the tiles when
 * they differ; a resize changes just the tile widths and the minimum height. Opening and
 * downloading are handled here, while deleting is passed on as a signal and the tile goes when the
 * owner sets a new list.
 */
#include "features/workstation/widgets/MediaGallery.h"

#include "core/ExportDirectory.h"
#include "core/FormatApiError.h"
#include "features/shared/MediaThumbnail.h"
#include "features/workstation/widgets/MediaPreview.h"
#include "theme/CardShadow.h"
#include "theme/FlowLayout.h"
#include "theme/Icons.h"
#include "theme/SnackBar.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace tessivane {

namespace {

const QColor kBlue(0x21, 0x96, 0xF3);
const QColor kRed(0xF4, 0x43, 0x36);

// A small tinted button: icon and one-line label (cut with an ellipsis) in blue, or red when
// dangerous, on the same colour at 8 %.
class MiniAction : public QAbstractButton {
public:
    MiniAction(const QString& icon, const QString& label, bool danger)
        : _colour(danger ? kRed : kBlue)
        , _icon(iconPixmap(icon, _colour, 14, devicePixelRatioF())) {
        setText(label);
        setToolTip(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(26);
        // Ignores the label's own width, so both buttons share a narrow tile evenly whatever the
        // language.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        QFont f = font();
        f.setPixelSize(11);
        f.setBold(true);
        setFont(f);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ground = _colour;
        // Twice as strong under the pointer; the enter and leave events below ask for the repaint
        // this needs.
        ground.setAlphaF(underMouse() ? 0.16 : 0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        painter.drawRoundedRect(rect(), 6, 6);
        const int iconSize = 14;
        // The whole word or only the symbol (its tooltip names it): never a cut word.
        const bool fits = fontMetrics().horizontalAdvance(text()) <= width() - iconSize - 12;
        // In a button 60 wide the word may take 34 pixels (60 - 14 - 12); a longer one is left
        // out.
        const QString label = fits ? text() : QString();
        const int textWidth = fontMetrics().horizontalAdvance(label);
        // Icon, gap of 4 and word are centred as one block. With a width of 120 and a word of 50
        // the block is 68, so the icon starts at 26 and the word at 44.
        const int total = iconSize + (label.isEmpty() ? 0 : 4 + textWidth);
        int x = std::max(2, (width() - total) / 2);
        painter.drawPixmap(QRect(x, (height() - iconSize) / 2, iconSize, iconSize), _icon);
        x += iconSize + 4;
        painter.setPen(_colour);
        painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         label);
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    // Must be declared before _icon: members are initialised in this order, and the icon is tinted
    // with this colour.
    QColor _colour;
    QPixmap _icon;
};

// Copies the medium's file into the export folder under its own name, replacing a copy there.
void download(QWidget* anchor, const LocalMedia& medium, const L10n& l10n) {
    if (!QFileInfo(medium.localPath).isFile()) {
        return;
    }
    try {
        const QString folder = resolveExportDirectory();
        const QString name = QFileInfo(medium.localPath).fileName();
        const QString target = QDir(folder).filePath(name);
        // QFile::copy refuses to overwrite, so an older copy of the same name has to go first.
        QFile::remove(target);
        if (!QFile::copy(medium.localPath, target)) {
            // Caught just below, so a failed copy and a failure to find the folder are reported in
            // the same way.
            throw std::runtime_error("cannot copy to " + target.toStdString());
        }
        showSnackBar(anchor, l10n.t(QStringLiteral("gallery.saved")) + QStringLiteral(": ") + name);
    } catch (const std::exception& error) {
        showSnackBar(anchor, formatApiError(error, l10n), true);
    }
}

} // namespace

MediaGallery::MediaGallery(const QList<LocalMedia>& items, double aspectRatio, L10n l10n,
                           std::shared_ptr<Launcher> launcher, QWidget* parent)
    : QWidget(parent)
    , _aspect(aspectRatio)
    , _l10n(std::move(l10n))
    , _launcher(std::move(launcher))
    , _flow(new FlowLayout(nullptr, 8)) {
    auto* column = new QVBoxLayout(this);
    // The 10 at the top is counted again in heightForWidth; change both together.
    column->setContentsMargins(0, 10, 0, 0);
    column->addLayout(_flow);
    // _aspect already equals aspectRatio here, but with no tiles yet setItems still builds.
    setItems(items, aspectRatio);
}

int MediaGallery::tileWidth(int available) {
    // The 16 is two gaps of 8 between three tiles. A width of 640 gives 208; 200 would give 61 and
    // is raised to 72; 1000 would give 328 and is held at 280.
    return std::clamp((available - 16) / 3, 72, 280);
}

void MediaGallery::setItems(const QList<LocalMedia>& items, double aspectRatio) {
    // Compared before the members are overwritten. An unchanged list keeps its tiles, so
    // thumbnails are not created again for nothing.
    const bool same = aspectRatio == _aspect && items == _items;
    _items = items;
    _aspect = aspectRatio;
    if (!same || _tiles.isEmpty()) {
        _rebuild();
    }
}

int MediaGallery::heightForWidth(int width) const {
    return _items.isEmpty() ? 0 : 10 + _flow->heightForWidth(width);
}

void MediaGallery::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _sizeTiles();
}

void MediaGallery::_rebuild() {
    for (QWidget* tile : std::as_const(_tiles)) {
        _flow->removeWidget(tile);
        // Deleted later rather than now, because the rebuild can be the result of a click on a
        // button inside this very tile.
        tile->deleteLater();
    }
    _tiles.clear();
    setVisible(!_items.isEmpty());
    for (const LocalMedia& medium : std::as_const(_items)) {
        auto* tile = new QFrame();
        tile->setObjectName(QStringLiteral("wsGalleryTile"));
        applyCardShadow(tile, 10, 2, 24);
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(6, 6, 6, 6);
        column->setSpacing(6);
        auto* thumbnail = new MediaThumbnail(medium, _aspect);
        column->addWidget(thumbnail);
        auto* actions = new QHBoxLayout();
        actions->setSpacing(6);
        auto* save = new MiniAction(QStringLiteral("download"),
                                    _l10n.t(QStringLiteral("gallery.download")), false);
        auto* remove = new MiniAction(QStringLiteral("delete"),
                                      _l10n.t(QStringLiteral("gallery.delete")), true);
        actions->addWidget(save, 1);
        actions->addWidget(remove, 1);
        column->addLayout(actions);
        const QString id = medium.id;
        // The lambdas keep their own copy of the medium or its id, since the loop variable refers
        // into _items, which a later setItems replaces.
        connect(thumbnail, &MediaThumbnail::clicked, this, [this, medium] {
            // The click handler does not wait for the preview to be closed.
            auto previewing = showMediaPreview(this, medium, _l10n, _launcher);
        });
        connect(save, &QAbstractButton::clicked, this,
                [this, medium] { download(this, medium, _l10n); });
        connect(remove, &QAbstractButton::clicked, this, [this, id] { emit removeRequested(id); });
        _flow->addWidget(tile);
        _tiles << tile;
    }
    // New tiles have no fixed width yet, and no resize need follow a change of items.
    _sizeTiles();
    updateGeometry();
}

void MediaGallery::_sizeTiles() {
    const int width = tileWidth(contentsRect().width());
    for (QWidget* tile : std::as_const(_tiles)) {
        tile->setFixedWidth(width);
    }
    // Comes after the widths are set, since the number of rows, and so the height, depends on
    // them.
    setMinimumHeight(heightForWidth(contentsRect().width()));
}

} // namespace tessivane
