#pragma once

#include "data/LocalMedia.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QPainter;

namespace tessivane {

// Where a photo's picture comes from: the network when its path is an address, or when only
// its remote copy is left; its file otherwise.
struct MediaSource {
    bool remote = false;
    QString location;

    static MediaSource of(const LocalMedia& medium);
};

// Loads the picture of a photo from its file or the network; a null image when it fails.
void loadMediaPicture(const MediaSource& source, QObject* context,
                      std::function<void(const QImage&)> done);

// The thumbnail of a gallery tile at the gallery's aspect ratio: the photo cut to fill, a
// broken-image icon when it cannot be loaded, or for a video a still frame on a near-black
// ground with a white play mark.
class MediaThumbnail : public QWidget {
    Q_OBJECT
public:
    MediaThumbnail(LocalMedia medium, double aspectRatio, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Whether the picture (or the video's still) arrived; false while loading or broken.
    bool ready() const { return !_picture.isNull(); }
    bool broken() const { return _broken; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LocalMedia _medium;
    double _aspect;
    QImage _picture;
    bool _broken = false;
};

// Draws an image so that it covers `box`, cut at the overflow, centred.
void paintCovering(QPainter& painter, const QImage& image, const QRectF& box);

} // namespace tessivane
