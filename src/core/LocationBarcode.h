#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tessivane {

// Shelf location codes (a letter and three digits, e.g. A002) and the values printed on their
// labels: "MMdd-A002" for the location, "MMdd-A002-0001" … for a numbered batch.
struct LocationBarcode {
    static const QString codePattern;
    // Today's local date; tests replace it.
    static std::function<QDate()> today;

    static bool isValidCode(const QString& text);
    // A scanned code that names a shelf: a location code ("A002") or a label's value
    // ("0514-A002", "0514-A002-0001").
    static bool isScannedLocation(const QString& text);
    // The location code ("A002", upper case) a scanned location or label names; none for any
    // other text.
    static std::optional<QString> scannedCode(const QString& text);
    static QString datePrefix();
    // Neither validates the code; callers check it with isValidCode first.
    static QString locationValue(const QString& code);
    static QStringList batchValues(const QString& code, int count);

    // The checks of what an operator typed; each answers the message key of the problem.
    static constexpr int maxBatch = 500;
    static std::optional<QString> locationProblem(const QString& field);
    // The trimmed field as a whole number, 0 when it does not read as one; a whole number
    // beyond the range of int reads as the nearest end of it.
    static int parseCount(const QString& field);
    static std::optional<QString> countProblem(int count);
};

} // namespace tessivane
