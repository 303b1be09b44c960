#pragma once

#include "core/FormField.h"
#include "core/ProductStatus.h"
#include "data/LocalMedia.h"
#include "data/LocalProduct.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace tessivane {

// A product as a form holds it: the eleven texts the operator edits, the weight, the media,
// the store and what ties it to the catalogue and a listing (ids, creation time, status).
// The one mapping between form texts and a catalogue record lives here.
struct ProductDraft {
    QString id = {};
    std::array<QString, 11> texts = {};
    double weight = 0;
    QString weightUnit = QStringLiteral("lb");
    std::optional<QString> storeConnectionId = std::nullopt;
    QList<LocalMedia> media = {};
    QString remoteId = {};
    std::optional<qint64> createdAt = std::nullopt;
    ProductStatus status = ProductStatus::draft;

    // A new product under a new id: price and MSRP read `priceText`, the stock "1".
    static ProductDraft blank(const QString& priceText);
    // The stored product and its media: prices in their shortest decimal form, the stock as a
    // whole number.
    static ProductDraft of(const LocalProduct& product, const QList<LocalMedia>& media);
    // A random version-4 UUID in text form.
    static QString newId();

    const QString& text(FormField field) const { return texts[std::size_t(field)]; }
    void setText(FormField field, const QString& text) { texts[std::size_t(field)] = text; }
    QString trimmed(FormField field) const { return text(field).trimmed(); }

    // The record as saved `now`: texts trimmed, price and MSRP parsed as decimals (0 when they
    // do not parse), the stock as a whole number (1 when it does not parse), no last error,
    // created now unless a creation time is held.
    LocalProduct toProduct(qint64 now) const;

    // The photos and try-on images, or the videos, in order.
    QList<LocalMedia> images() const;
    QList<LocalMedia> videos() const;
    // Adds a file of `type` ("photo", "video", "tryon") after the others, under a new id.
    void appendMedium(const QString& type, const QString& path);

    // Why this cannot be published, first match wins: "missing_photo", "title_too_short"
    // (under three characters), "missing_price", "missing_msrp", "missing_category"; none
    // when it can.
    std::optional<QString> publishProblem() const;

    bool operator==(const ProductDraft&) const = default;
};

} // namespace tessivane
