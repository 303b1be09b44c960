#pragma once

#include <QAbstractButton>

namespace tessivane {

// One entry of the navigation rail: a glyph in a rounded square and a label under it, blue and
// bold with a light tint when selected, grey otherwise.
class RailNavItem : public QAbstractButton {
    Q_OBJECT
public:
    RailNavItem(const QString& glyph, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _glyph;
    bool _selected = false;
};

} // namespace tessivane
