#pragma once

#include <QStyledItemDelegate>

namespace tessivane {

// Draws a log entry in its colour, wrapped to the list's width, with a line height of 1.35
// times the font's size.
class LogLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr double lineHeight = 1.35;

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace tessivane
