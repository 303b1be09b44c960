#pragma once

#include <QWidget>

namespace tessivane {

// The brand square: a rounded square with the horizontal brand gradient and a white
// storefront symbol on it.
class BrandMark : public QWidget {
    Q_OBJECT
public:
    explicit BrandMark(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tessivane
