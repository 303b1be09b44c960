#pragma once

#include <QAbstractButton>

namespace tessivane {

// One entry of the navigation rail: a symbol in a rounded square and a label under it; blue,
// filled and bold with a light tint when selected, a grey outline otherwise.
class RailNavItem : public QAbstractButton {
    Q_OBJECT
public:
    explicit RailNavItem(const QString& icon, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _icon;
    bool _selected = false;
};

} // namespace tessivane
