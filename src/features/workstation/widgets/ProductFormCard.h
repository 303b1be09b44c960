#pragma once

#include "core/L10n.h"

#include <QWidget>

namespace tessivane {

class WsActionButton;
class WsPanel;

// The product form card of the workstation. So far it holds the capture actions: take a photo,
// import one, record (stop while recording), import a video, clear the images; each is
// enabled as the product's media allow.
class ProductFormCard : public QWidget {
    Q_OBJECT
public:
    explicit ProductFormCard(L10n l10n, QWidget* parent = nullptr);

    // How many images and videos the product holds, the photo limit and whether a recording
    // runs.
    void setMedia(int images, int photoLimit, int videos, bool recording);
    void setL10n(const L10n& l10n);

signals:
    void photoRequested();
    void importPhotoRequested();
    void recordRequested();
    void importVideoRequested();
    void clearImagesRequested();

private:
    void _relabel();

    L10n _l10n;
    WsPanel* _panel;
    WsActionButton* _photo;
    WsActionButton* _importPhoto;
    WsActionButton* _record;
    WsActionButton* _importVideo;
    WsActionButton* _clearImages;
    bool _recording = false;
};

} // namespace tessivane
