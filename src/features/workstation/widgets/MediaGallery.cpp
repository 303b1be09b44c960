#include "features/workstation/widgets/MediaGallery.h"

#include "core/ExportDirectory.h"
#include "core/FormatApiError.h"
#include "features/workstation/widgets/MediaPreview.h"
#include "features/workstation/widgets/MediaThumbnail.h"
#include "theme/CardShadow.h"
#include "theme/FlowLayout.h"
#include "theme/Icons.h"
#include "theme/SnackBar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tessivane {

namespace {

const QColor kBlue(0x21, 0x96, 0xF3);
const QColor kRed(0xF4, 0x43, 0x36);

// A small tinted button: icon and one-line label in blue (red when dangerous) on the same
// colour at 8 %.
QPushButton* miniAction(const QString& icon, const QString& label, bool danger) {
    const QColor colour = danger ? kRed : kBlue;
    auto* button = new QPushButton(label);
    button->setIcon(themedIcon(icon, colour));
    button->setIconSize(QSize(14, 14));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: rgba(%2, %3, %4, 20);"
                       " border: none; border-radius: 6px; padding: 4px 2px;"
                       " font-size: 11px; font-weight: 600; }"
                       "QPushButton:hover { background: rgba(%2, %3, %4, 40); }")
            .arg(colour.name())
            .arg(colour.red())
            .arg(colour.green())
            .arg(colour.blue()));
    return button;
}

// Copies the medium's file into the export folder under its own name, replacing a copy there.
void download(QWidget* anchor, const LocalMedia& medium, const L10n& l10n) {
    if (!QFileInfo(medium.localPath).isFile()) {
        return;
    }
    try {
        const QString folder = resolveExportDirectory();
        const QString name = QFileInfo(medium.localPath).fileName();
        const QString target = QDir(folder).filePath(name);
        QFile::remove(target);
        if (!QFile::copy(medium.localPath, target)) {
            throw std::runtime_error("cannot copy to " + target.toStdString());
        }
        showSnackBar(anchor, l10n.t(QStringLiteral("gallery.saved")) + QStringLiteral(": ") + name);
    } catch (const std::exception& error) {
        showSnackBar(anchor, formatApiError(error, l10n), true);
    }
}

} // namespace

MediaGallery::MediaGallery(QList<LocalMedia> items, double aspectRatio, L10n l10n,
                           std::shared_ptr<Launcher> launcher, QWidget* parent)
    : QWidget(parent)
    , _aspect(aspectRatio)
    , _l10n(std::move(l10n))
    , _launcher(std::move(launcher))
    , _flow(new FlowLayout(nullptr, 8)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 0);
    column->addLayout(_flow);
    setItems(items, aspectRatio);
}

int MediaGallery::tileWidth(int available) {
    return std::clamp((available - 16) / 3, 72, 280);
}

void MediaGallery::setItems(const QList<LocalMedia>& items, double aspectRatio) {
    const bool same = aspectRatio == _aspect && items.size() == _items.size() &&
                      std::equal(items.begin(), items.end(), _items.begin(),
                                 [](const LocalMedia& a, const LocalMedia& b) {
                                     return a.id == b.id && a.localPath == b.localPath &&
                                            a.remoteUrl == b.remoteUrl;
                                 });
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
        tile->deleteLater();
    }
    _tiles.clear();
    setVisible(!_items.isEmpty());
    for (const LocalMedia& medium : std::as_const(_items)) {
        auto* tile = new QFrame();
        tile->setObjectName(QStringLiteral("wsGalleryTile"));
        tile->setStyleSheet(QStringLiteral("QFrame#wsGalleryTile { background: white;"
                                           " border: 1px solid #E0E0E0; border-radius: 10px; }"));
        applyCardShadow(tile, 10, 2, 24);
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(6, 6, 6, 6);
        column->setSpacing(6);
        auto* thumbnail = new MediaThumbnail(medium, _aspect);
        column->addWidget(thumbnail);
        auto* actions = new QHBoxLayout();
        actions->setSpacing(6);
        auto* save = miniAction(QStringLiteral("download"),
                                _l10n.t(QStringLiteral("gallery.download")), false);
        auto* remove =
            miniAction(QStringLiteral("delete"), _l10n.t(QStringLiteral("gallery.delete")), true);
        actions->addWidget(save, 1);
        actions->addWidget(remove, 1);
        column->addLayout(actions);
        const QString id = medium.id;
        connect(thumbnail, &MediaThumbnail::clicked, this, [this, medium] {
            auto previewing = showMediaPreview(this, medium, _l10n, _launcher);
        });
        connect(save, &QPushButton::clicked, this,
                [this, medium] { download(this, medium, _l10n); });
        connect(remove, &QPushButton::clicked, this, [this, id] { emit removeRequested(id); });
        _flow->addWidget(tile);
        _tiles << tile;
    }
    _sizeTiles();
    updateGeometry();
}

void MediaGallery::_sizeTiles() {
    const int width = tileWidth(contentsRect().width());
    for (QWidget* tile : std::as_const(_tiles)) {
        tile->setFixedWidth(width);
    }
    setMinimumHeight(heightForWidth(contentsRect().width()));
}

} // namespace tessivane
