#pragma once

#include "core/Code128.h"

#include <QFrame>

#include <optional>

namespace tessivane {

// A white card with a black Code 128 symbol of `value` and the value 5 px under the bars:
// 280 × 64 px with 13 px text, or 220 × 48 px with 11 px text when compact.
class BarcodePreviewCard : public QFrame {
    Q_OBJECT
public:
    BarcodePreviewCard(const QString& value, bool compact, QWidget* parent = nullptr);

    const QString& value() const { return _value; }

private:
    class Symbol;

    QString _value;
};

} // namespace tessivane
