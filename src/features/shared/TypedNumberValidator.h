#pragma once

#include <QValidator>

namespace tessivane {

// Lets a field hold only what reads as a number the way an operator types one (see
// readTypedNumber): a keystroke that no further typing could make a number is refused, so
// letters, a second decimal separator or an exponent never get in.
class TypedNumberValidator : public QValidator {
    Q_OBJECT
public:
    // `whole`: whole numbers only (a stock).
    explicit TypedNumberValidator(bool whole, QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;

private:
    bool _reads(const QString& text) const;

    bool _whole;
};

} // namespace tessivane
