/*
 * Shows weights that arrive in pounds and are converted only for display, so callers pass the same
 * number whatever the unit. The change tile reuses the base tile's labels and adds an arrow before
 * the figures. It has to be filled through setChange, since the inherited setWeight leaves arrow
 * and colours as they were.
 */
#include "features/workstation/widgets/ScaleTiles.h"

#include "core/WeightUnit.h"
#include "theme/WorkstationTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessivane {

namespace {

// Half-width, in pounds, of the band around zero that counts as unchanged. Floating-point residue
// such as 0.3 - 0.1 - 0.2, about -3e-17, falls inside it.
constexpr double kNoChange = 0.000000001;

} // namespace

WeightTile::WeightTile(QWidget* parent)
    : QFrame(parent)
    , _label(new QLabel())
    , _value(new QLabel())
    , _unit(new QLabel())
    , _valueRow(new QHBoxLayout()) {
    setProperty("role", "scaleTile");
    _label->setProperty("role", "fieldLabel");
    _unit->setProperty("role", "hint");
    QFont figures = _value->font();
    figures.setPixelSize(24);
    figures.setWeight(QFont::Bold);
    _value->setFont(figures);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(2);
    column->addWidget(_label);
    column->addStretch();
    _valueRow->setSpacing(4);
    _valueRow->addWidget(_value);
    _valueRow->addStretch();
    column->addLayout(_valueRow);
    column->addWidget(_unit);
    column->addStretch();
}

void WeightTile::setWeight(const QString& label, double pounds, const QString& unit) {
    _label->setText(label);
    _value->setText(formatWeight(pounds, unit));
    _unit->setText(unit);
}

QString WeightTile::valueText() const {
    return _value->text();
}

ChangeTile::ChangeTile(QWidget* parent)
    : WeightTile(parent)
    , _arrow(new QLabel()) {
    // The base constructor has already set the large bold font, so the arrow matches the figures.
    _arrow->setFont(_value->font());
    _valueRow->insertWidget(0, _arrow);
}

void ChangeTile::setChange(const QString& label, double changePounds, const QString& unit) {
    // Direction is judged on the pounds, before conversion, so switching units cannot alter arrow
    // or colour.
    const bool rising = changePounds > kNoChange;
    const bool falling = changePounds < -kNoChange;
    _colour = rising ? colors::success : falling ? colors::error : colors::muted;
    _arrow->setText(rising    ? QStringLiteral("\u2197")
                    : falling ? QStringLiteral("\u2198")
                              : QStringLiteral("\u2192"));
    const double shown = convertWeight(changePounds, unit);
    _label->setText(label);
    // Only the plus needs adding, as negative numbers bring their own sign: a converted 1.5 reads
    // "+1.50", -0.25 reads "-0.25" and zero reads "+0.00".
    _value->setText((shown >= 0 ? QStringLiteral("+") : QString()) +
                    QString::number(shown, 'f', 2));
    _unit->setText(unit);
    setTextColour(_arrow, _colour);
    setTextColour(_value, _colour);
}

QString ChangeTile::arrowText() const {
    return _arrow->text();
}

} // namespace tessivane
