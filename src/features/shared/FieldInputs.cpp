/*
 * Builds line edits without a parent, for a layout to adopt, and lets the field's kind decide
 * whether a number validator, keyboard hints and select-on-focus are added.
 */
#include "features/shared/FieldInputs.h"

#include "features/shared/SelectOnFocus.h"
#include "features/shared/TypedNumberValidator.h"

#include <QLineEdit>

namespace tessivane {

QLineEdit* makeNamedLine(const char* objectName) {
    auto* line = new QLineEdit();
    line->setObjectName(QLatin1String(objectName));
    return line;
}

QLineEdit* makeFieldLine(const ProductField& row, const QString& objectName) {
    auto* line = new QLineEdit();
    line->setObjectName(objectName);
    if (row.kind == FieldKind::decimal || row.kind == FieldKind::whole) {
        const bool whole = row.kind == FieldKind::whole;
        // The line is the validator's parent and deletes it; kinds other than decimal and whole
        // get none.
        line->setValidator(new TypedNumberValidator(whole, line));
        line->setInputMethodHints(whole ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
        SelectOnFocus::install(line);
    }
    return line;
}

} // namespace tessivane
