#include "core/DecimalText.h"

#include <QLocale>

#include <cmath>

namespace tessivane {

QString shortestDecimal(double value) {
    if (!std::isfinite(value)) {
        return QString::number(value);
    }
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

std::optional<double> parseDecimal(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

} // namespace tessivane
