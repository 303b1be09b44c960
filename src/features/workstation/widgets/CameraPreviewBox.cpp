/*
 * Draws the preview area of a capture panel in two forms: a box that paints video frames, and a
 * placeholder with a spinner or icon and a status text. Both derive their height from their width
 * and the aspect ratio through `heightFor` and share the same rounded ground. In the live box,
 * each frame from the sink is kept as an image and a repaint is requested; painting then layers
 * ground, turned picture and guide frame, in that order.
 */
#include "features/workstation/widgets/CameraPreviewBox.h"

#include "theme/Icons.h"
#include "theme/Spinner.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

#include <cmath>

namespace tessivane {

namespace {

const QColor kGround(0xF1, 0xF3, 0xF5);
constexpr qreal kRadius = 12;

// A width of 320 at 16:9 gives 180. A ratio of zero or less would break the division, so it yields
// a square.
int heightFor(int width, double aspect) {
    return aspect > 0 ? static_cast<int>(std::lround(width / aspect)) : width;
}

void paintGround(QPainter& painter, const QRectF& box) {
    QPainterPath rounded;
    rounded.addRoundedRect(box, kRadius, kRadius);
    // The clip stays set on the painter after this returns, so the picture drawn later is cut to
    // the rounded corners too.
    painter.setClipPath(rounded);
    painter.fillRect(box, kGround);
}

} // namespace

void paintGuideFrame(QPainter& painter, const QRectF& box) {
    // In a 240 × 180 box the guide is 144 × 108 and starts at (48, 36).
    const QRectF guide(box.center().x() - box.width() * 0.3, box.center().y() - box.height() * 0.3,
                       box.width() * 0.6, box.height() * 0.6);
    QPen pen(QColor(255, 255, 255, 217), 2);
    // In pen widths: 4 × 2 px drawn, 2.5 × 2 px left empty.
    pen.setDashPattern({4, 2.5});
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(guide.topLeft());
    path.lineTo(guide.topRight());
    path.lineTo(guide.bottomRight());
    path.lineTo(guide.bottomLeft());
    path.closeSubpath();
    painter.drawPath(path);
}

CameraPreviewBox::CameraPreviewBox(double aspectRatio, QWidget* parent)
    : QWidget(parent)
    , _aspect(aspectRatio) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void CameraPreviewBox::setSource(QVideoSink* sink) {
    if (sink == _sink) {
        return;
    }
    disconnect(_frames);
    _sink = sink;
    // Drops the previous camera's last picture, so the grey box shows until the new sink delivers
    // a frame.
    _frame = QImage();
    if (sink != nullptr) {
        _frames = connect(sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) {
            // Converting a frame to an image is costly, so frames that arrive while the box is
            // hidden are skipped.
            if (isVisible()) {
                _frame = f.toImage();
                update();
            }
        });
    }
    update();
}

void CameraPreviewBox::setAspectRatio(double aspectRatio) {
    if (aspectRatio != _aspect) {
        _aspect = aspectRatio;
        setFixedHeight(heightFor(width(), _aspect));
        update();
    }
}

void CameraPreviewBox::setQuarterTurns(int turns) {
    // The lowest two bits keep the turns within 0 to 3: 4 becomes 0, 5 becomes 1 and -1 becomes 3.
    if ((turns & 3) != _turns) {
        _turns = turns & 3;
        update();
    }
}

void CameraPreviewBox::setOverlay(QWidget* overlay) {
    if (overlay == _overlay) {
        // Its text may have changed: sized and placed again.
        _placeOverlay();
        return;
    }
    if (_overlay) {
        // The old overlay is only hidden, not deleted; it stays a child of this box and can be set
        // again later.
        _overlay->hide();
    }
    _overlay = overlay;
    if (overlay != nullptr) {
        overlay->setParent(this);
        // Changing a widget's parent hides it, so it has to be shown explicitly.
        overlay->show();
    }
    _placeOverlay();
}

int CameraPreviewBox::heightForWidth(int width) const {
    return heightFor(width, _aspect);
}

QSize CameraPreviewBox::sizeHint() const {
    return {240, heightFor(240, _aspect)};
}

void CameraPreviewBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Fixing the height can cause another resize, but the width and so the height are then
    // unchanged, which ends the cycle.
    setFixedHeight(heightFor(width(), _aspect));
    _placeOverlay();
}

void CameraPreviewBox::_placeOverlay() {
    if (_overlay) {
        // Sized first because the position depends on the width: an overlay 60 wide in a box of
        // 240 lands at x = 170.
        _overlay->adjustSize();
        _overlay->move(width() - _overlay->width() - 10, 10);
        _overlay->raise();
    }
}

void CameraPreviewBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    paintGround(painter, box);
    if (!_frame.isNull() && _frame.width() > 0 && _frame.height() > 0) {
        // The turned picture covers the box: for odd turns its sides trade places.
        const bool odd = (_turns & 1) != 0;
        const qreal w = odd ? _frame.height() : _frame.width();
        const qreal h = odd ? _frame.width() : _frame.height();
        // The larger factor makes the picture cover the box. A 1920 × 1080 frame turned once
        // counts as 1080 × 1920; in a 240 × 240 box the factors are 0.222 and 0.125, so it is
        // drawn about 240 × 427 and the excess height is clipped.
        const qreal scale = std::max(box.width() / w, box.height() / h);
        painter.save();
        // These apply to the image in reverse: it is centred on the origin, scaled, turned, then
        // moved to the box's centre. Restoring the painter afterwards keeps the guide frame
        // upright and unscaled.
        painter.translate(box.center());
        painter.rotate(90.0 * _turns);
        painter.scale(scale, scale);
        painter.drawImage(QPointF(-_frame.width() / 2.0, -_frame.height() / 2.0), _frame);
        painter.restore();
    }
    paintGuideFrame(painter, box);
}

CameraPreviewPlaceholder::CameraPreviewPlaceholder(double aspectRatio, const QString& iconName,
                                                   QWidget* parent)
    : QWidget(parent)
    , _aspect(aspectRatio)
    , _spinner(new Spinner(28, 3))
    , _icon(new QLabel())
    , _status(new QLabel()) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _icon->setPixmap(iconPixmap(iconName, QColor(0x9E, 0x9E, 0x9E), 48, devicePixelRatioF()));
    _icon->setAlignment(Qt::AlignCenter);
    _status->setAlignment(Qt::AlignCenter);
    _status->setWordWrap(true);
    _status->setProperty("role", "hint");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->addStretch(1);
    column->addWidget(_spinner, 0, Qt::AlignHCenter);
    column->addWidget(_icon, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    column->addWidget(_status);
    column->addStretch(1);
    // Starts in the idle form, with the icon showing, until `show` is told otherwise.
    _spinner->hide();
}

void CameraPreviewPlaceholder::setAspectRatio(double aspectRatio) {
    _aspect = aspectRatio;
    setFixedHeight(heightFor(width(), _aspect));
}

void CameraPreviewPlaceholder::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setFixedHeight(heightFor(width(), _aspect));
}

// Sets the contents only; the widget's own visibility is changed with `setVisible`. This name also
// hides the `show()` of QWidget for calls made through this type.
void CameraPreviewPlaceholder::show(bool busy, const QString& status) {
    _spinner->setVisible(busy);
    _icon->setVisible(!busy);
    _status->setText(status);
}

QString CameraPreviewPlaceholder::status() const {
    return _status->text();
}

int CameraPreviewPlaceholder::heightForWidth(int width) const {
    return heightFor(width, _aspect);
}

QSize CameraPreviewPlaceholder::sizeHint() const {
    return {240, heightFor(240, _aspect)};
}

void CameraPreviewPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintGround(painter, rect());
}

} // namespace tessivane
