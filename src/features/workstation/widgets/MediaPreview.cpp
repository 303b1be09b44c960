/*
 * Builds the content of a preview popup and waits until the popup is done. A picture is loaded
 * through a callback into a view that can be zoomed, or replaced by a text if it cannot be read; a
 * video gets the inline player and a button for the system's player. The content widgets are made
 * without a parent and handed to the popup.
 */
#include "features/workstation/widgets/MediaPreview.h"

#include "core/platform/PlatformName.h"
#include "features/shared/MediaThumbnail.h"
#include "features/workstation/widgets/InlineVideoPlayer.h"
#include "theme/Icons.h"
#include "theme/WsPopup.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tessivane {

namespace {

// A picture fitted whole at first; the wheel zooms, dragging moves it.
class ZoomView : public QGraphicsView {
public:
    ZoomView() {
        setScene(&_scene);
        setDragMode(QGraphicsView::ScrollHandDrag);
        // Keeps the point under the pointer in place while the wheel zooms.
        setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
        setRenderHint(QPainter::SmoothPixmapTransform);
        setFrameShape(QFrame::NoFrame);
        setBackgroundBrush(QColor(0xF1, 0xF3, 0xF5));
        setMinimumHeight(240);
    }
    // Hides QWidget::show() for this type. Meant to be called once per view, as it adds an item
    // and removes none.
    void show(const QImage& picture) {
        _item = _scene.addPixmap(QPixmap::fromImage(picture));
        _scene.setSceneRect(_item->boundingRect());
        _fit();
    }

protected:
    void wheelEvent(QWheelEvent* event) override {
        // The two factors are inverses, so one step in and one step out give the old size.
        const double factor = event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
        scale(factor, factor);
        // Once the user has zoomed, a resize no longer fits the picture again and the chosen scale
        // stays.
        _fitted = false;
    }
    void resizeEvent(QResizeEvent* event) override {
        QGraphicsView::resizeEvent(event);
        if (_fitted) {
            _fit();
        }
    }

private:
    void _fit() {
        // A resize can come before the picture is loaded, when there is no item to fit.
        if (_item != nullptr) {
            fitInView(_item, Qt::KeepAspectRatio);
        }
    }

    QGraphicsScene _scene;
    // Owned by the scene.
    QGraphicsPixmapItem* _item = nullptr;
    bool _fitted = true;
};

QWidget* imageBody(const LocalMedia& medium, const L10n& l10n) {
    auto* body = new QWidget();
    auto* stack = new QStackedLayout(body);
    auto* view = new ZoomView();
    auto* broken = new QLabel(l10n.t(QStringLiteral("gallery.broken")));
    broken->setAlignment(Qt::AlignCenter);
    broken->setProperty("role", "hint");
    // The first widget added is the current one, so the empty view shows while the picture loads.
    stack->addWidget(view);
    stack->addWidget(broken);
    // The picture can arrive after the popup is closed. The stack, the view and the label all go
    // with the body, so this one check also covers the two plain pointers.
    const QPointer<QStackedLayout> guard(stack);
    loadMediaPicture(MediaSource::of(medium), body, [guard, view, broken](const QImage& picture) {
        if (!guard) {
            return;
        }
        if (picture.isNull()) {
            guard->setCurrentWidget(broken);
        } else {
            view->show(picture);
        }
    });
    return body;
}

QWidget* videoBody(const LocalMedia& medium, const L10n& l10n,
                   const std::shared_ptr<Launcher>& launcher) {
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // The player starts by itself in its constructor.
    column->addWidget(new InlineVideoPlayer(medium.localPath), 1);
    auto* open = new QPushButton(l10n.t(QStringLiteral("gallery.open_video")));
    open->setProperty("tone", "text");
    open->setIcon(themedIcon(QStringLiteral("open_in_new"), QColor(0x21, 0x96, 0xF3)));
    open->setCursor(Qt::PointingHandCursor);
    column->addWidget(open, 0, Qt::AlignHCenter);
    const QString path = medium.localPath;
    // The lambda shares ownership of the launcher, so it lives at least as long as the button's
    // connection.
    QObject::connect(open, &QPushButton::clicked, body, [launcher, path] {
        // The system's player opens on its own; whatever it answers is not reported.
        auto opening = launcher->perform(webOpenStep(path, platformName()));
    });
    return body;
}

} // namespace

// Medium, texts and launcher are taken by value: they then live in the coroutine's frame across
// the co_await, whatever the caller does with its own. `context` is a plain pointer and is used
// before the wait.
QCoro::Task<> showMediaPreview(QWidget* context, LocalMedia medium, L10n l10n,
                               std::shared_ptr<Launcher> launcher) {
    const bool video = medium.isVideo();
    QWidget* body = video ? videoBody(medium, l10n, launcher) : imageBody(medium, l10n);
    auto showing =
        showWsPopup(context,
                    {.title = l10n.t(video ? QStringLiteral("gallery.preview_video")
                                           : QStringLiteral("gallery.preview_image")),
                     .icon = video ? QStringLiteral("videocam") : QStringLiteral("image"),
                     .maxWidth = video ? 720 : 820,
                     .maxHeightFactor = 0.88},
                    body);
    co_await showing;
}

} // namespace tessivane
