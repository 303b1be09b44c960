#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace tessivane {

class CameraPanel;
class MediaGallery;
class ProductFormCard;
class ScanKeyboard;
class Registry;
class ScalePanel;
class ScaleStatusController;
class VideoPanel;
class WorkstationController;
class WorkstationHeader;

// The page of "/": the header, and in a scrolling column the capture row (photo panel, video
// panel and the product form, 1 : 1 : 2) with the weight card and the data log under it. The
// current product lives in its controller; while a publish or AI request runs the page takes
// no pointer input, and a keyboard focus that falls to nothing returns to the location field
// (the barcode scanner's).
class WorkstationScreen : public QWidget {
    Q_OBJECT
public:
    // `id`: the product to open (the route's "id"), or none for a new one.
    WorkstationScreen(Registry& registry, std::optional<QString> id = std::nullopt,
                      QWidget* parent = nullptr);

    WorkstationController* controller() const { return _controller; }
    WorkstationHeader* header() const { return _header; }
    ProductFormCard* form() const { return _form; }
    CameraPanel* photoPanel() const { return _photoPanel; }
    VideoPanel* videoPanel() const { return _videoPanel; }
    // The route now names another product (or none).
    void setRouteId(const std::optional<QString>& id);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> _start();
    void _buildCapture();
    void _pushProps();
    void _showMedia();
    void _showState();
    void _relabel();
    void _onGlobalFocusChange();
    // Gives the location field the focus when no field holds it and no popup is open.
    void _recoverScanFocus();
    bool _popupOpen() const;
    // Runs a capture panel's action, or logs `notReadyKey` when the panel is not built yet.
    void _panelAction(const QWidget* panel, const QString& notReadyKey,
                      const std::function<QCoro::Task<>()>& action);
    void _handlePhoto();
    void _handleImportPhoto();
    void _handleRecord();
    void _handleImportVideo();

    Registry& _registry;
    WorkstationController* _controller;
    ScaleStatusController* _scale;
    WorkstationHeader* _header;
    QScrollArea* _scroll;
    QWidget* _topRow;
    QWidget* _bottomRow;
    ScalePanel* _scalePanel;
    ProductFormCard* _form;
    CameraPanel* _photoPanel = nullptr;
    VideoPanel* _videoPanel = nullptr;
    MediaGallery* _photoGallery = nullptr;
    MediaGallery* _videoGallery = nullptr;
    int _focusDebounce = 0;
    ScanKeyboard* _keyboard;
    bool _wasBusy = false;
};

} // namespace tessivane
