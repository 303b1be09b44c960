/*
 * Carries a product between the catalogue's record and the texts of a form, and says what keeps a
 * draft from being saved or published. The table from productFields() drives both directions: each
 * row names a form field and the record member behind it, and the member's type decides how the
 * text is read or written. Saving checks the texts before it converts them, while the publish
 * check converts first and then rewords the rule's answer to fit what was typed.
 */
#include "services/ProductDraft.h"

#include "core/AppError.h"
#include "core/DecimalText.h"
#include "services/PublishRule.h"

#include <QUuid>

#include <algorithm>
#include <functional>
#include <limits>

namespace tessivane {

namespace {

QList<LocalMedia> mediaWhere(const QList<LocalMedia>& media, bool (LocalMedia::*test)() const) {
    QList<LocalMedia> chosen;
    // The order of the media is kept, which matters because it is the order in which they are
    // shown and sent.
    std::copy_if(media.begin(), media.end(), std::back_inserter(chosen), std::mem_fn(test));
    return chosen;
}

// The code for a field whose text is empty or does not read.
QString problemOf(const ProductField& row, bool empty) {
    // Only a decimal field can be "missing_"; an empty stock text gives "invalid_stock".
    return QLatin1String(empty && row.kind == FieldKind::decimal ? "missing_" : "invalid_") +
           QLatin1String(row.name);
}

// Every field's text written into a record; numbers that do not read become NaN (decimals) or
// -1 (whole numbers), which the caller refuses.
LocalProduct withTexts(LocalProduct product, const ProductDraft& draft) {
    for (const ProductField& row : productFields()) {
        const QString text = draft.text(row.field);
        // The member pointer's type picks the branch at compile time, so a new table row of one of
        // these types needs no change here.
        std::visit(
            [&](auto member) {
                using Value = MemberValue<decltype(member)>;
                if constexpr (std::is_same_v<Value, QString>) {
                    product.*member = text.trimmed();
                } else if constexpr (std::is_same_v<Value, double>) {
                    product.*member =
                        readTypedNumber(text).value_or(std::numeric_limits<double>::quiet_NaN());
                } else {
                    product.*member = readTypedWholeNumber(text).value_or(-1);
                }
            },
            row.member);
    }
    return product;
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

ProductDraft ProductDraft::of(const LocalProduct& product, const QList<LocalMedia>& media,
                              const QList<Listing>& listings) {
    // The product's own store is only the starting choice; live listings below replace it.
    ProductDraft draft{.id = product.id,
                       .weight = product.weight,
                       .weightUnit = product.weightUnit,
                       .storeIds =
                           product.storeConnectionId && !product.storeConnectionId->isEmpty()
                               ? QStringList{*product.storeConnectionId}
                               : QStringList(),
                       .media = media,
                       .remoteId = product.remoteId,
                       .createdAt = product.createdAt,
                       .status = product.status,
                       .version = product.version};
    QStringList live;
    for (const Listing& listing : listings) {
        if (listing.live()) {
            live << listing.storeConnectionId;
        }
    }
    // Live listings replace the choice as a whole. A product whose own store is A but which is
    // live on B and C gets B, C, and primaryStore() then answers B.
    if (!live.isEmpty()) {
        draft.storeIds = live;
    }
    for (const ProductField& row : productFields()) {
        std::visit(
            [&](auto member) {
                const auto& value = product.*member;
                using Value = MemberValue<decltype(member)>;
                if constexpr (std::is_same_v<Value, QString>) {
                    draft.setText(row.field, value);
                } else if constexpr (std::is_same_v<Value, double>) {
                    draft.setText(row.field, shortestDecimal(value));
                } else {
                    draft.setText(row.field, QString::number(value));
                }
            },
            row.member);
    }
    return draft;
}

// Text fields pass whatever they hold; only the decimal and whole number rows can be refused. The
// check stops at the first one that does not read.
std::optional<QString> ProductDraft::numberProblem() const {
    for (const ProductField& row : productFields()) {
        const QString typed = text(row.field);
        const bool reads = row.kind == FieldKind::decimal ? readTypedNumber(typed).has_value()
                           : row.kind == FieldKind::whole ? readTypedWholeNumber(typed).has_value()
                                                          : true;
        if (!reads) {
            return problemOf(row, typed.trimmed().isEmpty());
        }
    }
    return std::nullopt;
}

LocalProduct ProductDraft::toProduct(qint64 now) const {
    // This check must come before withTexts, whose NaN and -1 for unreadable numbers would
    // otherwise end up in the saved record.
    if (const auto problem = numberProblem()) {
        throw AppError(*problem);
    }
    // The members without a form text are set here and withTexts fills in the rest. The version
    // goes along unchanged, so the save can tell which state of the product it writes over.
    return withTexts(LocalProduct{.id = id,
                                  .storeConnectionId = primaryStore(),
                                  .weight = weight,
                                  .weightUnit = weightUnit,
                                  .status = status,
                                  .remoteId = remoteId,
                                  .lastError = QString(),
                                  .createdAt = createdAt.value_or(now),
                                  .updatedAt = now,
                                  .version = version},
                     *this);
}

QList<LocalMedia> ProductDraft::images() const {
    return mediaWhere(media, &LocalMedia::isImage);
}

QList<LocalMedia> ProductDraft::videos() const {
    return mediaWhere(media, &LocalMedia::isVideo);
}

void ProductDraft::appendMedium(const QString& type, const QString& path) {
    // The size is taken before the file is added, so with two media present the new one gets sort
    // order 2.
    media.append(LocalMedia{.id = newId(),
                            .productId = id,
                            .type = type,
                            .localPath = path,
                            .remoteUrl = QString(),
                            .sortOrder = media.size()});
}

std::optional<QString> ProductDraft::publishProblem() const {
    // Converted without asking numberProblem() first: unreadable numbers reach the rule as NaN or
    // -1 and are named by the steps below.
    const LocalProduct product = withTexts(LocalProduct{.id = id}, *this);
    // The qualified name reaches the free function; a plain publishProblem would find this member
    // instead.
    std::optional<QString> problem = tessivane::publishProblem(product, media, std::nullopt);
    // A price of 0 typed on a form is no price the operator meant.
    if (problem == QLatin1String("missing_price") && !trimmed(FormField::price).isEmpty()) {
        problem = QStringLiteral("invalid_price");
    }
    // An empty price or MSRP is a missing field, like an empty category.
    for (const FormField field : {FormField::price, FormField::msrp}) {
        // The rule sees only the converted number, so an empty price can come back as
        // "invalid_price"; this makes it "missing_price". It touches only empty texts and the step
        // above only filled ones, so neither undoes the other.
        if (problem == problemOf(productField(field), false) && trimmed(field).isEmpty()) {
            problem = problemOf(productField(field), true);
        }
    }
    // Catches the -1 that withTexts leaves for an unreadable stock. It comes last, so a problem
    // found by the rule is reported first.
    if (!problem && product.stock < 0) {
        problem = QStringLiteral("invalid_stock");
    }
    return problem;
}

QStringList distinctStores(const QStringList& storeIds) {
    QStringList chosen;
    // The first appearance decides the place: "b", "", "a", "b" becomes "b", "a".
    for (const QString& id : storeIds) {
        if (!id.isEmpty() && !chosen.contains(id)) {
            chosen << id;
        }
    }
    return chosen;
}

} // namespace tessivane
