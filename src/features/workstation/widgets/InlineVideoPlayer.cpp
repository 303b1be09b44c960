/*
 * Shows a local video inside the window. The media player delivers frames to a sink, the surface
 * keeps the latest one as an image and paints it, and a thin bar under it paints and changes the
 * player's position. The constructor checks the path first: if it is no file, no player is made
 * and the later methods work with a null pointer. Otherwise the player's status, state and error
 * signals all end in _refresh, which works out what is visible from the error text and the player.
 * An error text stays once set, so a failed player keeps showing it.
 */
#include "features/workstation/widgets/InlineVideoPlayer.h"

#include "theme/Icons.h"
#include "theme/Spinner.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

#include <cmath>

namespace tessivane {

// The picture of the player, fitted whole at the video's aspect ratio (16:9 until known).
class VideoSurface : public QWidget {
public:
    VideoSurface() {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumHeight(160);
    }
    QVideoSink* sink() { return &_sink; }
    const QImage& picture() const { return _picture; }

    void attach() {
        // The frame is kept as an image because a repaint can come at a moment when no new frame
        // does, for example while paused. With `this` as context the lambda runs in the widget's
        // thread.
        connect(&_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            _picture = frame.toImage();
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        const double ratio =
            _picture.isNull() ? 16.0 / 9.0 : _picture.width() / double(_picture.height());
        // Fits by width first, then by height if that is too tall. A 16:9 picture in a 400 x 160
        // widget would be 225 high, so it becomes about 284 x 160 with some 58 black pixels left
        // and right.
        QSizeF fitted(width(), width() / ratio);
        if (fitted.height() > height()) {
            fitted = QSizeF(height() * ratio, height());
        }
        const QRectF target(
            QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        if (!_picture.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, _picture);
        }
    }

private:
    // Lives inside the surface; the player is given just its address.
    QVideoSink _sink;
    QImage _picture;
};

// The progress bar under the picture: played part blue, buffered white at 33 %, the track
// black at 20 %; a press or drag moves through the video.
class SeekBar : public QWidget {
public:
    explicit SeekBar(QMediaPlayer* player)
        : _player(player) {
        setFixedHeight(8);
        setCursor(Qt::PointingHandCursor);
        // The bar stores no position of its own: the player's signals cause a repaint, and the
        // paint reads the player again.
        connect(player, &QMediaPlayer::positionChanged, this, [this] { update(); });
        connect(player, &QMediaPlayer::bufferProgressChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const qreal w = width();
        const qint64 duration = _player->duration();
        // The duration is 0 until the media is known, which would divide by zero. At 2500 of 10000
        // ms a bar 300 wide is blue for 75.
        const qreal played = duration > 0 ? w * double(_player->position()) / double(duration) : 0;
        // Painted from back to front: the track, the buffered part, then the played part over
        // both.
        painter.fillRect(QRectF(0, 0, w, height()), QColor(0, 0, 0, 51));
        painter.fillRect(QRectF(0, 0, w * _player->bufferProgress(), height()),
                         QColor(255, 255, 255, 84));
        painter.fillRect(QRectF(0, 0, played, height()), QColor(0x21, 0x96, 0xF3));
    }
    void mousePressEvent(QMouseEvent* event) override { _seek(event->position().x()); }
    // Mouse tracking is off by default, so moves arrive while a button is held, which makes this
    // the drag.
    void mouseMoveEvent(QMouseEvent* event) override { _seek(event->position().x()); }

private:
    void _seek(qreal x) {
        if (_player->duration() > 0 && width() > 0) {
            // A drag can leave the widget, so x may be negative or past the width. With a width of
            // 200 and 10000 ms, x = 50 seeks to 2500 and x = -30 to 0.
            const double at = std::clamp(x / width(), 0.0, 1.0);
            _player->setPosition(
                static_cast<qint64>(std::llround(at * double(_player->duration()))));
        }
    }

    // Not owned; belongs to the InlineVideoPlayer.
    QMediaPlayer* _player;
};

InlineVideoPlayer::InlineVideoPlayer(QString path, QWidget* parent)
    : QWidget(parent)
    , _path(std::move(path))
    , _surface(new VideoSurface())
    , _toggle(new QPushButton())
    , _spinner(new Spinner(28, 3))
    , _errorLabel(new QLabel()) {
    // Given its parent at once, since the path for a missing file returns before the surface
    // enters a layout.
    _surface->setParent(this);
    _errorLabel->setAlignment(Qt::AlignCenter);
    _errorLabel->setWordWrap(true);
    _errorLabel->setProperty("role", "error");
    _toggle->setFixedSize(44, 44);
    _toggle->setIconSize(QSize(24, 24));
    _toggle->setCursor(Qt::PointingHandCursor);
    _toggle->setObjectName(QStringLiteral("videoToggle"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(_errorLabel, 1);
    column->addWidget(_spinner, 1, Qt::AlignCenter);
    // From here on _player, _audio and _seek stay null for a missing file; the other methods check
    // for that.
    if (!QFileInfo(_path).isFile()) {
        _fail(QStringLiteral("file_missing"));
        _toggle->hide();
        _surface->hide();
        return;
    }
    _player = new QMediaPlayer(this);
    _audio = new QAudioOutput(this);
    _player->setAudioOutput(_audio);
    _player->setVideoOutput(_surface->sink());
    _player->setLoops(QMediaPlayer::Infinite);
    _surface->attach();
    _seek = new SeekBar(_player);
    auto* picture = new QVBoxLayout();
    picture->setSpacing(0);
    picture->addWidget(_surface, 1);
    picture->addWidget(_seek);
    column->addLayout(picture, 1);
    column->addWidget(_toggle, 0, Qt::AlignHCenter);
    connect(_toggle, &QPushButton::clicked, this, &InlineVideoPlayer::togglePlay);
    // The signals are connected before setSource, so an error or status change raised while
    // loading starts is not missed.
    connect(_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& text) { _fail(text); });
    connect(_player, &QMediaPlayer::mediaStatusChanged, this, [this] { _refresh(); });
    connect(_player, &QMediaPlayer::playbackStateChanged, this, [this] { _refresh(); });
    _player->setSource(QUrl::fromLocalFile(_path));
    _player->play();
    // Sets the first visible state without waiting for a signal.
    _refresh();
}

// Runs before QWidget deletes the children, so playback has ended when the surface and its sink
// go.
InlineVideoPlayer::~InlineVideoPlayer() {
    if (_player != nullptr) {
        _player->stop();
    }
}

bool InlineVideoPlayer::playing() const {
    return _player != nullptr && _player->playbackState() == QMediaPlayer::PlayingState;
}

void InlineVideoPlayer::togglePlay() {
    if (_player == nullptr) {
        return;
    }
    if (playing()) {
        _player->pause();
    } else {
        _player->play();
    }
}

// A null image until the first frame has arrived.
QImage InlineVideoPlayer::picture() const {
    return _surface->picture();
}

void InlineVideoPlayer::_fail(const QString& text) {
    // _refresh takes an empty _error for "no failure", so an empty message needs a text in its
    // place. It is set before stop(), whose state change can call _refresh at once.
    _error = text.isEmpty() ? QStringLiteral("playback failed") : text;
    if (_player != nullptr) {
        _player->stop();
    }
    _refresh();
}

// Derives the whole view anew, so it can be called at any time and in any order of signals: the
// error label, or the spinner, or the picture with bar and button.
void InlineVideoPlayer::_refresh() {
    const bool failed = !_error.isEmpty();
    const bool loading = !failed && _player != nullptr &&
                         (_player->mediaStatus() == QMediaPlayer::LoadingMedia ||
                          _player->mediaStatus() == QMediaPlayer::NoMedia);
    _errorLabel->setVisible(failed);
    _errorLabel->setText(_error);
    _spinner->setVisible(loading);
    _surface->setVisible(!failed && !loading && _player != nullptr);
    if (_seek != nullptr) {
        // isVisibleTo answers as if this widget were on screen, so the bar follows the surface
        // even before the window is shown.
        _seek->setVisible(_surface->isVisibleTo(this));
    }
    _toggle->setVisible(!failed && !loading && _player != nullptr);
    _toggle->setIcon(
        themedIcon(playing() ? QStringLiteral("pause") : QStringLiteral("play_arrow"), Qt::white));
}

} // namespace tessivane
