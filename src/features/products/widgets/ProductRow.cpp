#include "features/products/widgets/ProductRow.h"

#include "core/DecimalText.h"
#include "features/products/widgets/ListingRows.h"
#include "features/products/widgets/ProductThumb.h"
#include "theme/Buttons.h"
#include "theme/ElidedLabel.h"
#include "theme/WorkstationTheme.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessivane {

namespace {

constexpr int kThumbSide = 48;
constexpr int kThumbRadius = 8;

} // namespace

QColor ProductRow::statusColour(ProductStatus status) {
    switch (status) {
    case ProductStatus::ready:
        return QColor(0x03, 0xA9, 0xF4);
    case ProductStatus::published:
        return colors::success;
    case ProductStatus::failed:
        return colors::error;
    case ProductStatus::sold:
        return QColor(0x79, 0x55, 0x48);
    case ProductStatus::draft:
        break;
    }
    return QColor(0x9E, 0x9E, 0x9E);
}

// Empty parts are left out together with their separator. With SKU "A1", no location and price
// 12.5 the line reads "A1 · status · 12.50 · 03-07 14:05"; with price 0 the amount is missing too.
// The time is milliseconds since the epoch, shown in local time.
QString ProductRow::subtitleOf(const LocalProduct& product, const L10n& l10n) {
    QStringList parts;
    if (!product.sku.isEmpty()) {
        parts.append(product.sku);
    }
    if (!product.locationCode.isEmpty()) {
        parts.append(product.locationCode);
    }
    parts.append(labelOf(product.status, l10n));
    if (product.price > 0) {
        parts.append(QString::number(product.price, 'f', 2));
    }
    parts.append(
        QDateTime::fromMSecsSinceEpoch(product.updatedAt).toString(QStringLiteral("MM-dd HH:mm")));
    return parts.join(QStringLiteral(" · "));
}

ProductRow::ProductRow(const LocalProduct& product, const std::optional<QString>& thumbnail,
                       bool selected, const QList<Listing>& listings, const QList<PublishJob>& jobs,
                       const QList<StoreConnection>& stores, const L10n& l10n, QWidget* parent)
    : QFrame(parent)
    , _check(new QCheckBox()) {
    setObjectName(QStringLiteral("productRow"));
    setProperty("selected", selected);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(12);
    _check->setObjectName(QStringLiteral("productRowCheck"));
    _check->setChecked(selected);
    connect(_check, &QCheckBox::clicked, this, &ProductRow::toggled);
    row->addWidget(_check);
    auto* thumb = new ProductThumb(kThumbSide, kThumbRadius);
    thumb->setObjectName(QStringLiteral("productRowThumb"));
    thumb->show(thumbnail, statusColour(product.status));
    row->addWidget(thumb);
    auto* text = new QVBoxLayout();
    text->setSpacing(2);
    auto* title = new ElidedLabel(
        product.title.isEmpty() ? l10n.t(QStringLiteral("products.no_title")) : product.title);
    title->setObjectName(QStringLiteral("productRowTitle"));
    auto* subtitle = new ElidedLabel(subtitleOf(product, l10n));
    subtitle->setObjectName(QStringLiteral("productRowSubtitle"));
    subtitle->setProperty("role", "hint");
    text->addWidget(title);
    text->addWidget(subtitle);
    if (!listings.isEmpty() || !jobs.isEmpty()) {
        auto* lines = new ListingRows(false);
        lines->setObjectName(QStringLiteral("productRowListings"));
        lines->setListings(listings, jobs, stores, l10n, false);
        connect(lines, &ListingRows::retryRequested, this, &ProductRow::retryRequested);
        connect(lines, &ListingRows::cancelRequested, this, &ProductRow::cancelRequested);
        text->addWidget(lines);
    }
    row->addLayout(text, 1);
    auto* weight =
        new QLabel(shortestDecimal(product.weight) + QLatin1Char(' ') + product.weightUnit);
    weight->setObjectName(QStringLiteral("productRowWeight"));
    row->addWidget(weight);
    QToolButton* open = makeIconButton(QStringLiteral("open_in_new"), colors::primary,
                                       QStringLiteral("productRowOpen"));
    open->setToolTip(l10n.t(QStringLiteral("products.open")));
    connect(open, &QToolButton::clicked, this, &ProductRow::openRequested);
    row->addWidget(open);
    QToolButton* remove =
        makeIconButton(QStringLiteral("delete"), colors::error, QStringLiteral("productRowDelete"));
    remove->setToolTip(l10n.t(QStringLiteral("products.delete")));
    connect(remove, &QToolButton::clicked, this, &ProductRow::deleteRequested);
    row->addWidget(remove);
}

void ProductRow::setSelected(bool selected) {
    // Set outside the check below, because box and property can differ: a click flips the box at
    // once, while the property waits for this call.
    _check->setChecked(selected);
    if (property("selected").toBool() != selected) {
        setProperty("selected", selected);
        // Style sheet rules that select on a property are not evaluated again when it changes;
        // taking the style off and on makes the highlight follow. It is skipped when nothing
        // changed, since it is costly for a whole page of rows.
        style()->unpolish(this);
        style()->polish(this);
    }
}

void ProductRow::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the row does not count, so the operator can still back out by dragging
    // away. The check box and buttons accept their own left clicks, which therefore do not open
    // the product as well.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit openRequested();
    }
    QFrame::mouseReleaseEvent(event);
}

} // namespace tessivane
