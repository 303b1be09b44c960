#pragma once

#include "core/ProductStatus.h"
#include "data/Listing.h"
#include "data/LocalMedia.h"
#include "data/LocalProduct.h"
#include "data/ProductFields.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessivane {

// A product as a form holds it: the texts the operator edits (one per row of the field table),
// the weight, the media, the stores to publish to and what ties it to the catalogue (ids,
// creation time, status). The one mapping between form texts and a catalogue record lives here.
struct ProductDraft {
    QString id = {};
    QMap<FormField, QString> texts = {};
    double weight = 0;
    QString weightUnit = QStringLiteral("lb");
    // The stores to publish to, in the operator's order; the first is the product's own store.
    QStringList storeIds = {};
    QList<LocalMedia> media = {};
    // The product's own remote id, kept as the catalogue holds it.
    QString remoteId = {};
    // A listing a store has that the catalogue does not know yet (a marketplace product the
    // SKU found): written with the product unless the catalogue has one for that store.
    std::optional<Listing> remoteListing = std::nullopt;
    std::optional<qint64> createdAt = std::nullopt;
    ProductStatus status = ProductStatus::draft;
    // The catalogue's version of the product this draft was read from, which a save writes over
    // (LocalProduct::version); 0 for a product the form made.
    qint64 version = 0;

    // A new product under a new id: price and MSRP read `priceText`, the stock "1".
    static ProductDraft blank(const QString& priceText);
    // The stored product and its media: prices in their shortest decimal form, the stock as a
    // whole number; the stores are those it is live on (see Listing::live), else its own.
    static ProductDraft of(const LocalProduct& product, const QList<LocalMedia>& media,
                           const QList<Listing>& listings = {});
    // A random version-4 UUID in text form.
    static QString newId();

    // The first chosen store, if any.
    std::optional<QString> primaryStore() const {
        return storeIds.isEmpty() ? std::nullopt : std::optional(storeIds.first());
    }

    QString text(FormField field) const { return texts.value(field); }
    void setText(FormField field, const QString& text) { texts.insert(field, text); }
    QString trimmed(FormField field) const { return text(field).trimmed(); }

    // Why the texts do not make a record, first field of the table first: "missing_price" or
    // "missing_msrp" (empty), "invalid_price", "invalid_msrp" (no number as an operator types
    // one), "invalid_stock" (no whole number of 0 or more); none when they do.
    std::optional<QString> numberProblem() const;
    // The record as saved `now`: texts trimmed, numbers read as typed, no last error, created
    // now unless a creation time is held. Throws AppError(numberProblem()) when the numbers do
    // not read: nothing is ever stored in place of what the operator typed.
    LocalProduct toProduct(qint64 now) const;

    // The photos and try-on images, or the videos, in order.
    QList<LocalMedia> images() const;
    QList<LocalMedia> videos() const;
    // Adds a file of `type` ("photo", "video", "tryon") after the others, under a new id.
    void appendMedium(const QString& type, const QString& path);

    // The publish rule (services/PublishRule) asked of what this draft would store, for any
    // store: the price must read as a number above 0. An empty price or MSRP is
    // "missing_price" / "missing_msrp", one that does not read "invalid_price" /
    // "invalid_msrp"; a stock that does not read is "invalid_stock". None when it can be sent.
    std::optional<QString> publishProblem() const;

    bool operator==(const ProductDraft&) const = default;
};

// The stores of a choice in its order, each once, without empty ids.
QStringList distinctStores(const QStringList& storeIds);

} // namespace tessivane
