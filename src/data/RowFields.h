/*
 * Typed readers that turn one named column into text or a number, from any source with a
 * `value(column)` method, such as a statement row or a map wrapped in MapRow. The require
 * functions reject null, the `Or` functions replace it with the caller's fallback, and
 * nullableString gives none. A value of the wrong type throws AppError with the column's name and
 * is not replaced by the fallback.
 */
#pragma once

#include "core/AppError.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace tessivane::rowfields {

// Reads a QVariantMap with the same interface as a SqliteStatement row, so records convert
// both through one set of rules.
class MapRow {
public:
    // Keeps only a reference, so the map must outlive the MapRow.
    explicit MapRow(const QVariantMap& map)
        : _map(map) {}
    // A key the map lacks gives an invalid QVariant, which is null, so a missing key and a stored
    // null read alike.
    QVariant value(const char* column) const { return _map.value(QString::fromLatin1(column)); }

private:
    const QVariantMap& _map;
};

// Bool and text are left out, so true or "12" makes an integer column malformed.
inline bool isInteger(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

inline bool isNumber(const QVariant& v) {
    return isInteger(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

[[noreturn]] inline void malformed(const char* column) {
    throw AppError(QStringLiteral("malformed_row:") + QLatin1String(column));
}

template <typename Row> QString requireString(const Row& row, const char* column) {
    const QVariant v = row.value(column);
    if (v.isNull() || v.typeId() != QMetaType::QString) {
        malformed(column);
    }
    return v.toString();
}

template <typename Row>
QString stringOr(const Row& row, const char* column, const QString& fallback) {
    const QVariant v = row.value(column);
    if (v.isNull()) {
        return fallback;
    }
    if (v.typeId() != QMetaType::QString) {
        malformed(column);
    }
    return v.toString();
}

template <typename Row> std::optional<QString> nullableString(const Row& row, const char* column) {
    const QVariant v = row.value(column);
    if (v.isNull()) {
        return std::nullopt;
    }
    // Reads the column again to reuse requireString's type check; null is already ruled out.
    return requireString(row, column);
}

template <typename Row> double numberOr(const Row& row, const char* column, double fallback) {
    const QVariant v = row.value(column);
    if (v.isNull()) {
        return fallback;
    }
    if (!isNumber(v)) {
        malformed(column);
    }
    return v.toDouble();
}

// A double is refused even when it is whole: 3.0 throws here, while numberOr accepts both 3 and
// 3.0.
template <typename Row> qint64 intOr(const Row& row, const char* column, qint64 fallback) {
    const QVariant v = row.value(column);
    if (v.isNull()) {
        return fallback;
    }
    if (!isInteger(v)) {
        malformed(column);
    }
    return v.toLongLong();
}

template <typename Row> qint64 requireInt(const Row& row, const char* column) {
    const QVariant v = row.value(column);
    if (v.isNull() || !isInteger(v)) {
        malformed(column);
    }
    return v.toLongLong();
}

} // namespace tessivane::rowfields
