/*
 * Builds the question shown when two edits of one product collide, from the operator's draft and
 * the stored record. The record is turned into a draft too, so both sides are compared field by
 * field in the same form. Rows come in a fixed order: the text fields that differ, then weight,
 * then status.
 */
#include "controllers/shared/EditConflictQuestion.h"

#include "core/ProductStatus.h"

namespace tessivane {

namespace {

// Up to ten significant digits without trailing zeros, so 1.50 reads "1.5" and tiny floating-point
// differences vanish.
QString weightText(double weight, const QString& unit) {
    return QString::number(weight, 'g', 10) + QLatin1Char(' ') + unit;
}

QString statusText(ProductStatus status, const L10n& l10n) {
    return l10n.t(QStringLiteral("products.status.") + nameOf(status));
}

} // namespace

EditConflictQuestion editConflictQuestion(const ProductDraft& mine, const LocalProduct& theirs,
                                          const L10n& l10n) {
    const ProductDraft other = ProductDraft::of(theirs, {});
    QList<EditConflictRow> rows;
    for (const ProductField& row : productFields()) {
        const QString a = mine.trimmed(row.field);
        const QString b = other.trimmed(row.field);
        if (a != b) {
            rows.append({l10n.t(QLatin1String(row.labelKey)), a, b});
        }
    }
    const QString myWeight = weightText(mine.weight, mine.weightUnit);
    const QString theirWeight = weightText(other.weight, other.weightUnit);
    // The shown texts are compared, unit included: "1 lb" against "16 oz" makes a row although the
    // mass is equal.
    if (myWeight != theirWeight) {
        rows.append({l10n.t(QStringLiteral("ws.weight")), myWeight, theirWeight});
    }
    // Status makes a row only when the other edit sold the product and this draft does not; other
    // status differences add none.
    if (theirs.status == ProductStatus::sold && mine.status != ProductStatus::sold) {
        rows.append({l10n.t(QStringLiteral("conflict.status")), statusText(mine.status, l10n),
                     statusText(theirs.status, l10n)});
    }
    // An untitled product is named by its SKU.
    const QString name = theirs.title.isEmpty() ? theirs.sku : theirs.title;
    return {.title = l10n.t(QStringLiteral("conflict.title")),
            .message = l10n.t(QStringLiteral("conflict.message"), {{QStringLiteral("name"), name}}),
            .rows = rows,
            .fieldHeader = l10n.t(QStringLiteral("conflict.field")),
            .mineHeader = l10n.t(QStringLiteral("conflict.mine")),
            .theirsHeader = l10n.t(QStringLiteral("conflict.theirs")),
            .keepMine = l10n.t(QStringLiteral("conflict.keep_mine")),
            .takeTheirs = l10n.t(QStringLiteral("conflict.take_theirs")),
            .seeBoth = l10n.t(QStringLiteral("conflict.see_both"))};
}

} // namespace tessivane
