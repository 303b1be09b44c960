#include "features/workstation/widgets/ProductFormCard.h"

#include "theme/FlowLayout.h"
#include "theme/WsActionButton.h"
#include "theme/WsPanel.h"

#include <QVBoxLayout>

namespace tessivane {

ProductFormCard::ProductFormCard(L10n l10n, QWidget* parent)
    : QWidget(parent)
    , _l10n(std::move(l10n))
    , _photo(new WsActionButton(QString(), WsActionTone::blue, QStringLiteral("photo_camera")))
    , _importPhoto(new WsActionButton(QString(), WsActionTone::ghost))
    , _record(new WsActionButton(QString(), WsActionTone::orange, QStringLiteral("videocam")))
    , _importVideo(new WsActionButton(QString(), WsActionTone::ghost))
    , _clearImages(new WsActionButton(QString(), WsActionTone::red)) {
    auto* body = new QWidget();
    auto* actions = new FlowLayout(body, 8);
    for (WsActionButton* button : {_photo, _importPhoto, _record, _importVideo, _clearImages}) {
        actions->addWidget(button);
    }
    _panel = new WsPanel(_l10n.t(QStringLiteral("ws.submit")), body);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_panel);
    connect(_photo, &WsActionButton::tapped, this, &ProductFormCard::photoRequested);
    connect(_importPhoto, &WsActionButton::tapped, this, &ProductFormCard::importPhotoRequested);
    connect(_record, &WsActionButton::tapped, this, &ProductFormCard::recordRequested);
    connect(_importVideo, &WsActionButton::tapped, this, &ProductFormCard::importVideoRequested);
    connect(_clearImages, &WsActionButton::tapped, this, &ProductFormCard::clearImagesRequested);
    _clearImages->setHasAction(true);
    setMedia(0, 1, 0, false);
}

void ProductFormCard::setMedia(int images, int photoLimit, int videos, bool recording) {
    _recording = recording;
    const bool roomForPhotos = images < photoLimit;
    for (WsActionButton* button : {_photo, _importPhoto}) {
        button->setHasAction(roomForPhotos);
        button->setEnabled(roomForPhotos);
    }
    _record->setHasAction(recording || videos == 0);
    _record->setEnabled(recording || videos == 0);
    _importVideo->setHasAction(!recording && videos == 0);
    _importVideo->setEnabled(!recording && videos == 0);
    _record->setLook(recording ? WsActionTone::red : WsActionTone::orange,
                     recording ? QStringLiteral("stop_circle") : QStringLiteral("videocam"));
    _relabel();
}

void ProductFormCard::setL10n(const L10n& l10n) {
    _l10n = l10n;
    _relabel();
}

void ProductFormCard::_relabel() {
    _panel->setTitle(_l10n.t(QStringLiteral("ws.submit")));
    _photo->setLabel(_l10n.t(QStringLiteral("ws.flow_photo")));
    _importPhoto->setLabel(_l10n.t(QStringLiteral("ws.import_photo")));
    _record->setLabel(
        _l10n.t(_recording ? QStringLiteral("ws.stop_record") : QStringLiteral("ws.flow_record")));
    _importVideo->setLabel(_l10n.t(QStringLiteral("ws.import_video")));
    _clearImages->setLabel(_l10n.t(QStringLiteral("ws.clear_images")));
}

} // namespace tessivane
