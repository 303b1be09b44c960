/*
 * Turns the result of a publish into one line of text for the operator. publishOutcome chooses
 * between the error of the whole publish and the texts of the single stores, which storeOutcome
 * builds from each store's result.
 */
#include "services/PublishSummary.h"

#include "core/FormatApiError.h"

namespace tessivane {

QString notesText(const QString& notes, const L10n& l10n) {
    // Splitting an empty string still gives one empty part, which would go to formatApiError as a
    // note; storeOutcome checks for empty notes before it calls.
    QStringList texts;
    for (const QString& note : notes.split(QStringLiteral("; "))) {
        texts << formatApiError(note, l10n);
    }
    return texts.join(QStringLiteral("; "));
}

QString storeOutcome(const StorePublish& part, const L10n& l10n) {
    const PublishResult& result = part.result;
    if (!result.success) {
        return l10n.t(
            QStringLiteral("ws.store_failed"),
            {{QStringLiteral("store"), part.storeLabel},
             {QStringLiteral("error"), formatApiError(result.error.value_or(QString()), l10n)}});
    }
    QString text = l10n.t(QStringLiteral("ws.store_listed"),
                          {{QStringLiteral("store"), part.storeLabel},
                           {QStringLiteral("id"), result.remoteId.value_or(QStringLiteral("—"))}});
    // A successful listing can still carry an error: these are its notes, added after the listed
    // text.
    if (result.error && !result.error->isEmpty()) {
        text += QStringLiteral(" — ") + notesText(*result.error, l10n);
    }
    return text;
}

QString storeOutcomes(const QList<StorePublish>& parts, const L10n& l10n) {
    QStringList texts;
    for (const StorePublish& part : parts) {
        texts << storeOutcome(part, l10n);
    }
    return texts.join(QStringLiteral("; "));
}

QString publishOutcome(const PublishedProduct& published, const L10n& l10n) {
    return published.stores.isEmpty()
               ? formatApiError(published.result.error.value_or(QString()), l10n)
               : storeOutcomes(published.stores, l10n);
}

} // namespace tessivane
