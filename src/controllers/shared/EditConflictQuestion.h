#pragma once

#include "core/L10n.h"
#include "data/LocalProduct.h"
#include "services/ProductDraft.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace tessivane {

// What the operator chose when their save met an edit another desk had saved meanwhile.
enum class EditConflictAnswer {
    // Save this form over the other edit.
    keepMine,
    // Drop this form's changes and show the other edit.
    takeTheirs,
    // Decide later: nothing is saved, the form stays as it is.
    leave,
};

// One field the two edits disagree on, as each shows it.
struct EditConflictRow {
    QString field;
    QString mine;
    QString theirs;
};

// The question, in the operator's language: the fields the two edits disagree on and the
// buttons' texts.
struct EditConflictQuestion {
    QString title;
    QString message;
    QList<EditConflictRow> rows;
    QString fieldHeader;
    QString mineHeader;
    QString theirsHeader;
    QString keepMine;
    QString takeTheirs;
    QString seeBoth;
};

// Asks the question over the screen that saved; a closed question is `leave`.
using EditConflictAsker = std::function<QCoro::Task<EditConflictAnswer>(EditConflictQuestion)>;

// The question for the form's draft against what the catalogue holds now.
EditConflictQuestion editConflictQuestion(const ProductDraft& mine, const LocalProduct& theirs,
                                          const L10n& l10n);

} // namespace tessivane
