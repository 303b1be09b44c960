/*
 * Loads the pictures of gallery tiles and paints them. MediaSource chooses between disk and
 * network, loadMediaPicture hands the result to a callback, and the widget stores what arrives and
 * repaints. Videos do not take that path; they ask for a poster frame of their local path.
 * Painting copes with a picture that has not arrived, because paintCovering draws nothing for a
 * null image and the ground colour stays visible.
 */
#include "features/shared/MediaThumbnail.h"

#include "core/BoundedDownload.h"
#include "core/VideoPoster.h"
#include "theme/Icons.h"

#include <QBuffer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace tessivane {

namespace {

HttpClient& pictureClient() {
    // Created at the first download and shared by the later ones.
    static HttpClient client(HttpClient::Options{});
    return client;
}

// Hands a remote picture within the picture limits (a null image when it cannot be had) to
// `done`, unless the context is gone by then.
QCoro::Task<> showPicture(QString url, QPointer<QObject> context,
                          std::function<void(const QImage&)> done) {
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QImage picture;
    try {
        auto downloading = boundedDownload(pictureClient(), url, &bytes, DownloadLimits::picture());
        co_await downloading;
        picture = QImage::fromData(bytes.data());
    } catch (...) {
        // A picture that cannot be had stays a null image.
    }
    // The context may have been destroyed during the await, and a callback such as the thumbnail's
    // holds a raw pointer to it.
    if (context) {
        done(picture);
    }
}

// The white play mark of a video tile.
void paintPlayMark(QPainter& painter, QPointF centre, qreal size) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawEllipse(centre, size / 2, size / 2);
    // With a size of 36, s is 7.92: the triangle reaches about 5.5 px left and 7.9 px right of the
    // centre, inside a disc of radius 18.
    const qreal s = size * 0.22;
    QPainterPath triangle;
    triangle.moveTo(centre.x() - s * 0.7, centre.y() - s);
    triangle.lineTo(centre.x() + s, centre.y());
    triangle.lineTo(centre.x() - s * 0.7, centre.y() + s);
    triangle.closeSubpath();
    painter.setBrush(QColor(0x1A, 0x1A, 0x1A));
    painter.drawPath(triangle);
}

} // namespace

MediaSource MediaSource::of(const LocalMedia& medium) {
    if (medium.localPath.startsWith(QLatin1String("http"))) {
        return {true, medium.localPath};
    }
    // A missing file gives way to its remote copy; without a remote address the local path is
    // kept, and loading it then yields a null image.
    if (!medium.remoteUrl.isEmpty() && !QFileInfo(medium.localPath).isFile()) {
        return {true, medium.remoteUrl};
    }
    return {false, medium.localPath};
}

void loadMediaPicture(const MediaSource& source, QObject* context,
                      std::function<void(const QImage&)> done) {
    if (!source.remote) {
        // A file is read on the spot, so `done` runs before this function returns.
        done(QImage(source.location));
        return;
    }
    // Goes on by itself; what it shows is dropped when the context is gone by then.
    auto showing = showPicture(source.location, context, std::move(done));
}

void paintCovering(QPainter& painter, const QImage& image, const QRectF& box) {
    if (image.isNull()) {
        return;
    }
    // The larger ratio fills both directions: a 400x200 image in a 100x100 box gets max(0.25, 0.5)
    // = 0.5, is drawn at 200x100 and loses 50 px on either side.
    const qreal scale = std::max(box.width() / image.width(), box.height() / image.height());
    const QSizeF drawn(image.width() * scale, image.height() * scale);
    painter.save();
    // Intersecting keeps a clip the caller has already set, such as the tile's rounded corners.
    painter.setClipRect(box, Qt::IntersectClip);
    painter.drawImage(QRectF(box.center().x() - drawn.width() / 2,
                             box.center().y() - drawn.height() / 2, drawn.width(), drawn.height()),
                      image);
    painter.restore();
}

MediaThumbnail::MediaThumbnail(LocalMedia medium, double aspectRatio, QWidget* parent)
    : QWidget(parent)
    , _medium(std::move(medium))
    , _aspect(aspectRatio) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const QPointer<MediaThumbnail> self(this);
    if (_medium.isVideo()) {
        // Takes its values as parameters because those live in the coroutine's frame, while
        // captures would die with the temporary lambda at the first suspension.
        auto loading = [](QPointer<MediaThumbnail> self, QString path) -> QCoro::Task<> {
            auto grabbing = videoPosterFrame(path);
            const QImage still = co_await grabbing;
            // A null still leaves the dark ground and the play mark; _broken is not set for
            // videos.
            if (self) {
                self->_picture = still;
                self->update();
            }
        }(self, _medium.localPath);
        return;
    }
    // The widget is also the context, so a download that outlives it never calls back into the raw
    // `this`.
    loadMediaPicture(MediaSource::of(_medium), this, [this](const QImage& picture) {
        _picture = picture;
        _broken = picture.isNull();
        update();
    });
}

int MediaThumbnail::heightForWidth(int width) const {
    // A ratio of 1.5 turns a width of 300 into a height of 200; a ratio of zero or less gives a
    // square.
    return _aspect > 0 ? static_cast<int>(std::lround(width / _aspect)) : width;
}

void MediaThumbnail::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Changing the height causes another resize event, but at the same width it computes the same
    // height, so this settles.
    setFixedHeight(heightForWidth(width()));
}

void MediaThumbnail::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the tile is no click, so a press can be abandoned by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

void MediaThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    QPainterPath rounded;
    rounded.addRoundedRect(box, 8, 8);
    painter.setClipPath(rounded);
    if (_medium.isVideo()) {
        painter.fillRect(box, QColor(0x1A, 0x1A, 0x1A));
        paintCovering(painter, _picture, box);
        paintPlayMark(painter, box.center(), 36);
        return;
    }
    painter.fillRect(box, QColor(0xF1, 0xF3, 0xF5));
    if (_broken) {
        const int size = 32;
        painter.drawPixmap(QPointF(box.center().x() - size / 2.0, box.center().y() - size / 2.0),
                           iconPixmap(QStringLiteral("broken_image"), QColor(0x9E, 0x9E, 0x9E),
                                      size, devicePixelRatioF()));
        return;
    }
    paintCovering(painter, _picture, box);
}

} // namespace tessivane
