#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

namespace tessivane {

// A product's picture: the photo file cut to fill a square with rounded corners, read off the
// window's thread; without a readable picture a circle with a symbol (a box unless told) in
// `fallback` on the same colour at 20 %.
class ProductThumb : public QWidget {
    Q_OBJECT
public:
    ProductThumb(int side, int radius, QWidget* parent = nullptr);

    void show(const std::optional<QString>& path, const QColor& fallback,
              const QString& symbol = QStringLiteral("inventory_2"));
    bool hasPicture() const { return !_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _side;
    int _radius;
    QColor _fallback;
    QString _symbol;
    QImage _picture;
    int _generation = 0;
};

} // namespace tessivane
