#include "features/shared/TypedNumberValidator.h"

#include "core/DecimalText.h"

namespace tessivane {

TypedNumberValidator::TypedNumberValidator(bool whole, QObject* parent)
    : QValidator(parent)
    , _whole(whole) {}

bool TypedNumberValidator::_reads(const QString& text) const {
    return _whole ? readTypedWholeNumber(text, locale()).has_value()
                  : readTypedNumber(text, locale()).has_value();
}

QValidator::State TypedNumberValidator::validate(QString& input, int& /*pos*/) const {
    if (input.trimmed().isEmpty()) {
        return Intermediate;
    }
    if (_reads(input)) {
        return Acceptable;
    }
    // Text on its way to a number: a separator or a group still being typed ("12,", "1,23").
    for (const char* more : {"0", "00", "000"}) {
        if (_reads(input + QLatin1String(more))) {
            return Intermediate;
        }
    }
    return Invalid;
}

} // namespace tessivane
