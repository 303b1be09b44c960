#pragma once

#include <QCoroTask>
#include <QWidget>

class QScrollArea;

namespace tessivane {

class CameraPanel;
class MediaGallery;
class ProductFormCard;
class Registry;
class ScalePanel;
class VideoPanel;
class WorkstationController;

// The page of "/": in a scrolling column, the capture row (photo panel, video panel and the
// space of the product form, 1 : 1 : 2) and under it the weight card and the data log.
class WorkstationScreen : public QWidget {
    Q_OBJECT
public:
    explicit WorkstationScreen(Registry& registry, QWidget* parent = nullptr);

    WorkstationController* controller() const { return _controller; }
    CameraPanel* photoPanel() const { return _photoPanel; }
    VideoPanel* videoPanel() const { return _videoPanel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> _start();
    void _buildCapture();
    void _pushProps();
    void _showMedia();
    void _relabel();

    Registry& _registry;
    WorkstationController* _controller;
    QScrollArea* _scroll;
    QWidget* _topRow;
    QWidget* _bottomRow;
    ScalePanel* _scalePanel;
    CameraPanel* _photoPanel = nullptr;
    VideoPanel* _videoPanel = nullptr;
    MediaGallery* _photoGallery = nullptr;
    MediaGallery* _videoGallery = nullptr;
    ProductFormCard* _form = nullptr;
};

} // namespace tessivane
