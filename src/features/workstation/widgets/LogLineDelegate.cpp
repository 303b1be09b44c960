/*
 * Measures and paints list rows as wrapped text with a fixed distance between lines. sizeHint and
 * paint share wrap and lineStep, so the height reserved for a row matches what is painted as long
 * as the row is as wide as the viewport. A change to the wrapping or the step has to stay in these
 * shared helpers.
 */
#include "features/workstation/widgets/LogLineDelegate.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace tessivane {

namespace {

// The entry's text broken into lines that fit `width`.
struct WrappedText {
    QList<QTextLine> lines;
    // A QTextLine refers to its layout's data, so the layout must live as long as the lines. On
    // the heap it keeps its address when the struct is moved.
    std::unique_ptr<QTextLayout> layout;
};

WrappedText wrap(const QString& text, const QFont& font, int width) {
    WrappedText wrapped{{}, std::make_unique<QTextLayout>(text, font)};
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    wrapped.layout->setTextOption(option);
    wrapped.layout->beginLayout();
    for (QTextLine line = wrapped.layout->createLine(); line.isValid();
         line = wrapped.layout->createLine()) {
        line.setLineWidth(qMax(1, width));
        // Lines stay at the origin; paint supplies the real offset.
        line.setPosition(QPointF(0, 0));
        wrapped.lines.append(line);
    }
    wrapped.layout->endLayout();
    return wrapped;
}

double lineStep(const QFont& font) {
    // pixelSize() is -1 for a font set in points, which is then converted at 96 dpi: 9 pt gives 12
    // px and a step of 16.2.
    const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    return LogLineDelegate::lineHeight * size;
}

// The size is asked for before the row has its final rectangle, so the viewport's width is
// preferred.
int availableWidth(const QStyleOptionViewItem& option) {
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
        return view->viewport()->width();
    }
    return option.rect.width();
}

} // namespace

QSize LogLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const int width = availableWidth(option);
    const WrappedText wrapped = wrap(index.data().toString(), option.font, width);
    const auto lines = static_cast<double>(qMax<qsizetype>(1, wrapped.lines.size()));
    // Rounded up so the last line is not cut: three lines of 16.2 make 48.6, hence 49. An empty
    // text still gets one line's height.
    return {width, static_cast<int>(std::ceil(lines * lineStep(option.font)))};
}

// Does not call the base class, so no selection, hover or focus look is drawn.
void LogLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const WrappedText wrapped = wrap(index.data().toString(), option.font, option.rect.width());
    const double step = lineStep(option.font);
    painter->save();
    painter->setPen(index.data(Qt::ForegroundRole).value<QBrush>().color());
    double top = option.rect.top();
    for (const QTextLine& line : wrapped.lines) {
        // Each line sits in the middle of its taller line box.
        line.draw(painter, QPointF(option.rect.left(), top + (step - line.height()) / 2));
        top += step;
    }
    painter->restore();
}

} // namespace tessivane
