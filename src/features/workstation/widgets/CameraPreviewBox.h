#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPainter;
class QVideoSink;

namespace tessivane {

// The live preview of a capture panel: a box of the output's aspect ratio (rounded, light grey)
// in which the camera's picture, turned clockwise by the operator's quarter turns, covers the
// whole box with the overflow cut off; a dashed guide frame (60 % of each side) over it and an
// optional overlay 10 px from the top-right corner.
class CameraPreviewBox : public QWidget {
    Q_OBJECT
public:
    CameraPreviewBox(double aspectRatio, QWidget* parent = nullptr);

    // The frames to show; none shows the grey box.
    void setSource(QVideoSink* sink);
    void setAspectRatio(double aspectRatio);
    void setQuarterTurns(int turns);
    // Placed in the top-right corner (the recording badge), which becomes its parent; none
    // hides the one shown.
    void setOverlay(QWidget* overlay);

    // The last frame shown (tests and screenshots read it).
    const QImage& frame() const { return _frame; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _placeOverlay();

    double _aspect;
    int _turns = 0;
    QPointer<QVideoSink> _sink;
    QMetaObject::Connection _frames;
    QImage _frame;
    QPointer<QWidget> _overlay;
};

// What a capture panel shows while no camera is open: the same box, with a spinner while
// busy, else a large outlined camera icon, and a status line under it.
class CameraPreviewPlaceholder : public QWidget {
    Q_OBJECT
public:
    CameraPreviewPlaceholder(double aspectRatio, const QString& iconName,
                             QWidget* parent = nullptr);

    void setAspectRatio(double aspectRatio);
    void show(bool busy, const QString& status);
    QString status() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double _aspect;
    QWidget* _spinner;
    QLabel* _icon;
    QLabel* _status;
};

// The dashed rectangle of the preview: 2 px white at 85 %, dashes of 8 every 13 px, clockwise
// from the top-left corner.
void paintGuideFrame(QPainter& painter, const QRectF& box);

} // namespace tessivane
