#pragma once

#include "core/L10n.h"
#include "services/PublishService.h"

#include <QList>
#include <QString>

namespace tessivane {

// A listing's error or notes in words: several notes (joined by "; ") each in its own.
QString notesText(const QString& notes, const L10n& l10n);
// One store's outcome as the operator reads it: "Market: listed (id 123)", with what the store
// refused after a dash, or "Market: <the error in words>".
QString storeOutcome(const StorePublish& part, const L10n& l10n);
// Every store's outcome, "; " between them.
QString storeOutcomes(const QList<StorePublish>& parts, const L10n& l10n);
// What a publish came to: every store's outcome, or why nothing was sent at all.
QString publishOutcome(const PublishedProduct& published, const L10n& l10n);

} // namespace tessivane
