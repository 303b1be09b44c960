/*
 * Shows a picture that is loaded in the background, with a drawn symbol in its place until then.
 * `show` resets the widget to the symbol and starts the read; when it ends, the picture is stored
 * and a repaint requested. `paintEvent` only looks at whether `_picture` is null, so loading, a
 * missing file and a failed read look alike.
 */
#include "features/products/widgets/ProductThumb.h"

#include "core/Background.h"
#include "core/CoverPicture.h"
#include "features/shared/MediaThumbnail.h"
#include "theme/Icons.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace tessivane {

namespace {

constexpr int kSymbolSize = 20;

} // namespace

ProductThumb::ProductThumb(int side, int radius, QWidget* parent)
    : QWidget(parent)
    , _side(side)
    , _radius(radius) {
    setFixedSize(side, side);
}

void ProductThumb::show(const std::optional<QString>& path, const QColor& fallback,
                        const QString& symbol) {
    _fallback = fallback;
    _symbol = symbol;
    _picture = QImage();
    // Counted up even when there is no file to read, so a load still running for an earlier path
    // is void as well.
    const int generation = ++_generation;
    update();
    if (!path || path->isEmpty() || !QFileInfo(*path).isFile()) {
        return;
    }
    // Device pixels, to stay sharp on scaled screens: side 48 at ratio 1.5 asks for 72 x 72.
    const QSize box = QSize(_side, _side) * devicePixelRatioF();
    // Nothing waits for the picture: a failure only leaves the circle.
    auto loading = [](QPointer<ProductThumb> self, int generation, QString path,
                      QSize box) -> QCoro::Task<> {
        // The background work gets copies of path and size and does not touch the widget.
        auto reading = runInBackground([path, box] { return readCoverPicture(path, box); });
        const QImage picture = co_await reading;
        // The widget may have been destroyed or given another picture meanwhile. If A starts as 1
        // and B as 2, a late A finds 1 != 2 and is dropped.
        if (self && generation == self->_generation) {
            self->_picture = picture;
            self->update();
        }
    }(this, generation, *path, box);
}

void ProductThumb::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, _side, _side);
    if (!_picture.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(box, _radius, _radius);
        painter.setClipPath(clip);
        paintCovering(painter, _picture, box);
        return;
    }
    // A copy, so that the symbol keeps `_fallback` at full strength.
    QColor ground = _fallback;
    ground.setAlphaF(0.2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground);
    painter.drawEllipse(box);
    const QPixmap symbol = iconPixmap(_symbol, _fallback, kSymbolSize, devicePixelRatioF());
    painter.drawPixmap(QPointF((_side - kSymbolSize) / 2.0, (_side - kSymbolSize) / 2.0), symbol);
}

} // namespace tessivane
