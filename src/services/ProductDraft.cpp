#include "services/ProductDraft.h"

#include "core/DecimalText.h"

#include <QUuid>

#include <algorithm>
#include <functional>

namespace tessivane {

namespace {

QList<LocalMedia> mediaWhere(const QList<LocalMedia>& media, bool (LocalMedia::*test)() const) {
    QList<LocalMedia> chosen;
    std::copy_if(media.begin(), media.end(), std::back_inserter(chosen), std::mem_fn(test));
    return chosen;
}

} // namespace

QString ProductDraft::newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

ProductDraft ProductDraft::blank(const QString& priceText) {
    ProductDraft draft{.id = newId()};
    draft.setText(FormField::price, priceText);
    draft.setText(FormField::msrp, priceText);
    draft.setText(FormField::stock, QStringLiteral("1"));
    return draft;
}

ProductDraft ProductDraft::of(const LocalProduct& product, const QList<LocalMedia>& media) {
    return ProductDraft{.id = product.id,
                        .texts = {product.sku, product.locationCode, product.title,
                                  product.description, shortestDecimal(product.price),
                                  shortestDecimal(product.msrp), product.category, product.brand,
                                  product.size, product.color, QString::number(product.stock)},
                        .weight = product.weight,
                        .weightUnit = product.weightUnit,
                        .storeConnectionId = product.storeConnectionId,
                        .media = media,
                        .remoteId = product.remoteId,
                        .createdAt = product.createdAt,
                        .status = product.status};
}

LocalProduct ProductDraft::toProduct(qint64 now) const {
    bool stockOk = false;
    const qint64 stock = trimmed(FormField::stock).toLongLong(&stockOk);
    return LocalProduct{.id = id,
                        .storeConnectionId = storeConnectionId,
                        .sku = trimmed(FormField::sku),
                        .locationCode = trimmed(FormField::location),
                        .title = trimmed(FormField::title),
                        .description = trimmed(FormField::description),
                        .price = parseDecimal(text(FormField::price)).value_or(0),
                        .msrp = parseDecimal(text(FormField::msrp)).value_or(0),
                        .weight = weight,
                        .weightUnit = weightUnit,
                        .category = trimmed(FormField::category),
                        .brand = trimmed(FormField::brand),
                        .size = trimmed(FormField::size),
                        .color = trimmed(FormField::color),
                        .stock = stockOk ? stock : 1,
                        .status = status,
                        .remoteId = remoteId,
                        .lastError = QString(),
                        .createdAt = createdAt.value_or(now),
                        .updatedAt = now};
}

QList<LocalMedia> ProductDraft::images() const {
    return mediaWhere(media, &LocalMedia::isImage);
}

QList<LocalMedia> ProductDraft::videos() const {
    return mediaWhere(media, &LocalMedia::isVideo);
}

void ProductDraft::appendMedium(const QString& type, const QString& path) {
    media.append(LocalMedia{.id = newId(),
                            .productId = id,
                            .type = type,
                            .localPath = path,
                            .remoteUrl = QString(),
                            .sortOrder = media.size()});
}

std::optional<QString> ProductDraft::publishProblem() const {
    if (std::none_of(media.begin(), media.end(), std::mem_fn(&LocalMedia::isImage))) {
        return QStringLiteral("missing_photo");
    }
    if (trimmed(FormField::title).size() < 3) {
        return QStringLiteral("title_too_short");
    }
    if (trimmed(FormField::price).isEmpty()) {
        return QStringLiteral("missing_price");
    }
    if (trimmed(FormField::msrp).isEmpty()) {
        return QStringLiteral("missing_msrp");
    }
    if (trimmed(FormField::category).isEmpty()) {
        return QStringLiteral("missing_category");
    }
    return std::nullopt;
}

} // namespace tessivane
