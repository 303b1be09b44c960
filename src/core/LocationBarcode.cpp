/*
 * Builds the values printed on shelf labels and recognises them again when scanned. batchValues
 * checks neither the code nor the upper limit, so locationProblem and countProblem have to pass
 * first. Typed and scanned text is trimmed before matching, and codes come out in upper case.
 */
#include "core/LocationBarcode.h"

#include <QRegularExpression>

#include <limits>

namespace tessivane {

const QString LocationBarcode::codePattern = QStringLiteral("^[A-Za-z][0-9]{3}$");

std::function<QDate()> LocationBarcode::today = [] { return QDate::currentDate(); };

bool LocationBarcode::isValidCode(const QString& text) {
    static const QRegularExpression pattern(codePattern);
    return pattern.match(text.trimmed()).hasMatch();
}

bool LocationBarcode::isScannedLocation(const QString& text) {
    static const QRegularExpression label(
        QStringLiteral("^[0-9]{4}-[A-Za-z][0-9]{3}(-[0-9]{4})?$"));
    return isValidCode(text) || label.match(text.trimmed()).hasMatch();
}

// The fixed widths accepted by isScannedLocation make the cut reliable: in "0514-a002-0001" the
// date and hyphen fill positions 0 to 4, so the code starts at 5 and comes out as "A002".
std::optional<QString> LocationBarcode::scannedCode(const QString& text) {
    if (!isScannedLocation(text)) {
        return std::nullopt;
    }
    const QString trimmed = text.trimmed();
    // "A002", or the part after the date of "0514-A002" and "0514-A002-0001".
    return (isValidCode(trimmed) ? trimmed : trimmed.mid(5, 4)).toUpper();
}

QString LocationBarcode::datePrefix() {
    return today().toString(QStringLiteral("MMdd"));
}

QString LocationBarcode::locationValue(const QString& code) {
    return datePrefix() + QLatin1Char('-') + code.trimmed().toUpper();
}

QStringList LocationBarcode::batchValues(const QString& code, int count) {
    QStringList values;
    if (count < 1) {
        return values;
    }
    // Built once before the loop, so a batch that runs across midnight carries a single date.
    const QString base = locationValue(code) + QLatin1Char('-');
    values.reserve(count);
    for (int number = 1; number <= count; ++number) {
        // Padding sets a minimum of four digits: 7 becomes "0007", while 10000 would take five and
        // no longer match isScannedLocation.
        values.append(base + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')));
    }
    return values;
}

std::optional<QString> LocationBarcode::locationProblem(const QString& field) {
    if (field.trimmed().isEmpty()) {
        return QStringLiteral("barcode.err_location_required");
    }
    if (!isValidCode(field)) {
        return QStringLiteral("barcode.err_location_format");
    }
    return std::nullopt;
}

int LocationBarcode::parseCount(const QString& field) {
    const QString text = field.trimmed();
    bool ok = false;
    const int count = text.toInt(&ok);
    if (ok) {
        return count;
    }
    // A whole number beyond the range still reads as too large (or too small), not as none.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    // Reached when toInt failed: "99999999999" becomes the int maximum, so countProblem answers
    // "barcode.err_count_max", whereas "abc" falls through to 0 and gets "barcode.err_count".
    if (wholeNumber.match(text).hasMatch()) {
        return text.startsWith(QLatin1Char('-')) ? std::numeric_limits<int>::min()
                                                 : std::numeric_limits<int>::max();
    }
    return 0;
}

std::optional<QString> LocationBarcode::countProblem(int count) {
    if (count < 1) {
        return QStringLiteral("barcode.err_count");
    }
    if (count > maxBatch) {
        return QStringLiteral("barcode.err_count_max");
    }
    return std::nullopt;
}

} // namespace tessivane
