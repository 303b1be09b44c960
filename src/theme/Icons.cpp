/*
 * Draws symbols from resource files and tints them with the caller's colour. Both ways of getting
 * one end in render(): iconPixmap() for a fixed size, with a cache, and themedIcon() through an
 * icon engine that renders again at each request.
 */
#include "theme/Icons.h"

#include "theme/WorkstationTheme.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#ifndef TESSIVANE_PNG_ICONS
#include <QSvgRenderer>
#endif

namespace tessivane {

namespace {

// Without Qt SVG (Windows) the symbols are PNG files rendered from the SVGs at build time.
#ifdef TESSIVANE_PNG_ICONS
const QString kSymbolExtension = QStringLiteral(".png");
#else
const QString kSymbolExtension = QStringLiteral(".svg");
#endif

// "dashboard" with filled set gives ":/icons/dashboard-fill.svg" where SVG files are used.
QString fileOf(const QString& name, bool filled) {
    return QStringLiteral(":/icons/") + name + (filled ? QStringLiteral("-fill") : QString()) +
           kSymbolExtension;
}

// The size is in device pixels; callers apply the screen's ratio beforehand.
QImage render(const QString& file, const QColor& colour, QSize pixels) {
    ensureThemeResources();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
#ifdef TESSIVANE_PNG_ICONS
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), pixels), QImage(file));
#else
    QSvgRenderer svg(file);
    svg.render(&painter, QRectF(QPointF(0, 0), pixels));
#endif
    // The symbols are black shapes: keep their coverage, take the colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn scales the new colour by the alpha already in the image: a half-covered edge pixel
    // gets half the opacity, and empty pixels stay transparent.
    painter.fillRect(image.rect(), colour);
    return image;
}

// Draws one symbol at whatever size a button or label asks for.
class TintedIconEngine : public QIconEngine {
public:
    TintedIconEngine(QString file, QColor colour)
        : _file(std::move(file))
        , _colour(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // The rectangle is in logical pixels: 20 by 20 at ratio 2 is rendered as 40 by 40 and
        // drawn into the 20, which keeps it sharp.
        const qreal ratio =
            painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1;
        painter->drawImage(rect, render(_file, colourFor(mode), rect.size() * ratio));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        return QPixmap::fromImage(render(_file, colourFor(mode), size));
    }

    // QIcon clones its engine when a shared icon is about to be changed.
    QIconEngine* clone() const override { return new TintedIconEngine(_file, _colour); }

private:
    QColor colourFor(QIcon::Mode mode) const {
        QColor colour = _colour;
        // Only the disabled mode differs. The fade multiplies the colour's own alpha, so 0.5
        // becomes 0.19.
        if (mode == QIcon::Disabled) {
            colour.setAlphaF(colour.alphaF() * 0.38f);
        }
        return colour;
    }

    QString _file;
    QColor _colour;
};

} // namespace

QPixmap iconPixmap(const QString& name, const QColor& colour, int size, qreal devicePixelRatio,
                   bool filled) {
    // Views redraw often (the rail on every hover): each drawn size is kept.
    static QHash<QString, QPixmap> drawn;
    // The key must hold everything that affects the drawing, or a wrong pixmap would be returned.
    // A white filled "storefront" of 24 at ratio 2 gives
    // ":/icons/storefront-fill.svg#ffffffff24@2". Call this from the GUI thread, as QPixmap
    // requires.
    const QString key = fileOf(name, filled) + colour.name(QColor::HexArgb) +
                        QString::number(size) + QLatin1Char('@') +
                        QString::number(devicePixelRatio);
    if (const auto it = drawn.constFind(key); it != drawn.cend()) {
        return *it;
    }
    const QSize pixels = QSize(size, size) * devicePixelRatio;
    QPixmap pixmap = QPixmap::fromImage(render(fileOf(name, filled), colour, pixels));
    // Makes the 48 pixels of a size 24 symbol at ratio 2 count as 24 logical ones when drawn.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    drawn.insert(key, pixmap);
    return pixmap;
}

QIcon themedIcon(const QString& name, const QColor& colour, bool filled) {
    // The QIcon takes ownership of the engine.
    return QIcon(new TintedIconEngine(fileOf(name, filled), colour));
}

QIcon applicationIcon() {
    ensureThemeResources();
    return QIcon(QStringLiteral(":/tessivane") + kSymbolExtension);
}

} // namespace tessivane
