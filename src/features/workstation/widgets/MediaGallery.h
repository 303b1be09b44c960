#pragma once

#include "core/L10n.h"
#include "core/platform/Launcher.h"
#include "data/LocalMedia.h"

#include <QList>
#include <QWidget>

namespace tessivane {

class FlowLayout;

// The product's media under a capture panel: tiles (a thumbnail, Download and Delete) that
// flow left to right and wrap, three to a row in the usual panel width. With no items it takes
// no space. Clicking a thumbnail opens the preview.
class MediaGallery : public QWidget {
    Q_OBJECT
public:
    // `launcher` opens a video in the system's player from the preview.
    MediaGallery(const QList<LocalMedia>& items, double aspectRatio, L10n l10n,
                 std::shared_ptr<Launcher> launcher, QWidget* parent = nullptr);

    void setItems(const QList<LocalMedia>& items, double aspectRatio);
    const QList<LocalMedia>& items() const { return _items; }
    // The width of every tile for a gallery `available` pixels wide: a third after the gaps,
    // held between 72 and 280.
    static int tileWidth(int available);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    // Delete: the medium leaves the product (its file stays on disk).
    void removeRequested(const QString& mediaId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _rebuild();
    void _sizeTiles();

    QList<LocalMedia> _items;
    double _aspect;
    L10n _l10n;
    std::shared_ptr<Launcher> _launcher;
    FlowLayout* _flow;
    QList<QWidget*> _tiles;
};

} // namespace tessivane
