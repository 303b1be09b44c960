/*
 * Draws a value as a Code 128 symbol with the value in plain text below it. The card only supplies
 * the margins and centres one fixed-size child; the child encodes the value once, when it is
 * built, and every repaint scales the stored bars to its width. A different value therefore needs
 * a new card.
 */
#include "features/barcode/BarcodePreviewCard.h"

#include "theme/WorkstationTheme.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace tessivane {

namespace {

constexpr int kTextGap = 5;

} // namespace

// The symbol itself, drawn from the same encoding as the label PDF.
class BarcodePreviewCard::Symbol : public QWidget {
public:
    Symbol(const QString& value, bool compact)
        : _value(value)
        , _textPixels(compact ? 11 : 13) {
        setFixedSize(compact ? QSize(220, 48) : QSize(280, 64));
        try {
            _bars = encodeCode128(value);
        } catch (const std::exception&) {
            // A value the symbology cannot carry shows as text only.
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QFont font = this->font();
        font.setPixelSize(_textPixels);
        const int textHeight = QFontMetrics(font).height();
        // The text is measured first and the bars get the rest: with a text height of 16 px the
        // full-size symbol leaves 64 - 5 - 16 = 43 px for them.
        const int barsHeight = height() - kTextGap - textHeight;
        // Skipped when encoding failed; a module count of zero would also divide by zero below.
        if (_bars && _bars->modules > 0) {
            const double module = static_cast<double>(width()) / _bars->modules;
            for (const Code128Bars::Bar& bar : _bars->bars) {
                // Both edges are rounded from the symbol's start, so rounding errors don't add up
                // along the row. With 101 modules on 280 px a module is about 2.77 px, and a bar
                // at 2, one module wide, runs from 6 to 8.
                const int left = static_cast<int>(std::lround(bar.start * module));
                const int right = static_cast<int>(std::lround((bar.start + bar.width) * module));
                // A bar whose edges round to the same pixel is still drawn 1 px wide.
                painter.fillRect(left, 0, std::max(1, right - left), barsHeight, Qt::black);
            }
        }
        painter.setFont(font);
        painter.setPen(colors::text);
        painter.drawText(QRect(0, barsHeight + kTextGap, width(), textHeight), Qt::AlignCenter,
                         _value);
    }

private:
    QString _value;
    int _textPixels;
    std::optional<Code128Bars> _bars;
};

BarcodePreviewCard::BarcodePreviewCard(const QString& value, bool compact, QWidget* parent)
    : QFrame(parent)
    , _value(value) {
    setObjectName(QStringLiteral("barcodePreview"));
    const int vertical = compact ? 8 : 14;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, vertical, 12, vertical);
    row->addWidget(new Symbol(value, compact), 0, Qt::AlignCenter);
}

} // namespace tessivane
