#include "theme/Icons.h"

#include "theme/WorkstationTheme.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

namespace tessivane {

namespace {

QString fileOf(const QString& name, bool filled) {
    return QStringLiteral(":/icons/") + name + (filled ? QStringLiteral("-fill") : QString()) +
           QStringLiteral(".svg");
}

QImage render(const QString& file, const QColor& colour, QSize pixels) {
    ensureThemeResources();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer svg(file);
    QPainter painter(&image);
    svg.render(&painter, QRectF(QPointF(0, 0), pixels));
    // The symbols are black shapes: keep their coverage, take the colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    return image;
}

// Draws one symbol at whatever size a button or label asks for.
class TintedIconEngine : public QIconEngine {
public:
    TintedIconEngine(QString file, QColor colour)
        : _file(std::move(file))
        , _colour(std::move(colour)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const qreal ratio =
            painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1;
        painter->drawImage(rect, render(_file, colourFor(mode), rect.size() * ratio));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        return QPixmap::fromImage(render(_file, colourFor(mode), size));
    }

    QIconEngine* clone() const override { return new TintedIconEngine(_file, _colour); }

private:
    QColor colourFor(QIcon::Mode mode) const {
        QColor colour = _colour;
        if (mode == QIcon::Disabled) {
            colour.setAlphaF(colour.alphaF() * 0.38);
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
    const QString key = fileOf(name, filled) + colour.name(QColor::HexArgb) +
                        QString::number(size) + QLatin1Char('@') +
                        QString::number(devicePixelRatio);
    if (const auto it = drawn.constFind(key); it != drawn.cend()) {
        return *it;
    }
    const QSize pixels = QSize(size, size) * devicePixelRatio;
    QPixmap pixmap = QPixmap::fromImage(render(fileOf(name, filled), colour, pixels));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    drawn.insert(key, pixmap);
    return pixmap;
}

QIcon themedIcon(const QString& name, const QColor& colour, bool filled) {
    return QIcon(new TintedIconEngine(fileOf(name, filled), colour));
}

} // namespace tessivane
