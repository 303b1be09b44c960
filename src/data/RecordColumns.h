#pragma once

#include "core/AppError.h"
#include "core/ListingStatus.h"
#include "core/ProductStatus.h"
#include "core/StorePlatform.h"
#include "data/sql/SqlStatement.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace tessivane {

// Whether a column must hold a value, or may be NULL and then gives the record's default.
enum class Presence { required, defaulted };

// One column of a record's table: its name and how its value becomes the record's member and
// back. A record's list of columns drives reading rows and maps, `toMap` and its SQL, so each
// column is named once.
template <typename Record> struct Column {
    const char* name;
    std::function<void(Record&, const QVariant&)> read;
    std::function<QVariant(const Record&)> write;
};

template <typename Record> using Columns = std::vector<Column<Record>>;

namespace columns {

[[noreturn]] inline void malformed(const char* column) {
    throw AppError(QStringLiteral("malformed_row:") + QLatin1String(column));
}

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

inline bool isText(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

// How a member of type T is stored: `decode` checks the stored value's type (a wrong type
// makes the row malformed), `encode` gives the value to store.
template <typename T> struct Codec;

template <typename T, bool (*accepts)(const QVariant&)> struct CheckedCodec {
    static T decode(const QVariant& v, const char* column) {
        if (!accepts(v)) {
            malformed(column);
        }
        return v.value<T>();
    }
    static QVariant encode(const T& value) { return QVariant::fromValue(value); }
};

template <> struct Codec<QString> : CheckedCodec<QString, &isText> {};
template <> struct Codec<double> : CheckedCodec<double, &isNumber> {};
template <> struct Codec<qint64> : CheckedCodec<qint64, &isInteger> {};

// Enumerations are stored by name; an unknown name makes the row malformed.
template <typename E, std::optional<E> (*parse)(const QString&)> struct NamedCodec {
    static E decode(const QVariant& v, const char* column) {
        const auto parsed = parse(Codec<QString>::decode(v, column));
        if (!parsed) {
            malformed(column);
        }
        return *parsed;
    }
    static QVariant encode(E value) { return nameOf(value); }
};

template <> struct Codec<ProductStatus> : NamedCodec<ProductStatus, &productStatusFromName> {};
template <> struct Codec<StorePlatform> : NamedCodec<StorePlatform, &storePlatformFromName> {};
template <> struct Codec<ListingStatus> : NamedCodec<ListingStatus, &listingStatusFromName> {};

// A flag is stored as 0 or 1.
template <> struct Codec<bool> {
    static bool decode(const QVariant& v, const char* column) {
        if (!isInteger(v)) {
            malformed(column);
        }
        return v.toLongLong() != 0;
    }
    static QVariant encode(bool value) { return QVariant::fromValue<qint64>(value ? 1 : 0); }
};

} // namespace columns

// A column of `member`. NULL reads as the member's value in a default-made record, unless
// the column is required.
template <typename Record, typename T>
Column<Record> column(const char* name, T Record::*member,
                      Presence presence = Presence::defaulted) {
    const T fallback = Record{}.*member;
    return {name,
            [name, member, presence, fallback](Record& record, const QVariant& value) {
                if (value.isNull()) {
                    if (presence == Presence::required) {
                        columns::malformed(name);
                    }
                    record.*member = fallback;
                } else {
                    record.*member = columns::Codec<T>::decode(value, name);
                }
            },
            [member](const Record& record) { return columns::Codec<T>::encode(record.*member); }};
}

// A column that may hold NULL, read as none.
template <typename Record>
Column<Record> column(const char* name, std::optional<QString> Record::*member) {
    return {name,
            [name, member](Record& record, const QVariant& value) {
                record.*member = value.isNull()
                                     ? std::nullopt
                                     : std::optional(columns::Codec<QString>::decode(value, name));
            },
            [member](const Record& record) {
                const auto& value = record.*member;
                return value ? QVariant(*value) : QVariant();
            }};
}

// A record from a row or a map, column by column in table order.
template <typename Record>
Record readRecord(const Columns<Record>& table, const SqlStatement& row) {
    Record record;
    for (const Column<Record>& c : table) {
        c.read(record, row.value(c.name));
    }
    return record;
}

template <typename Record> Record readRecord(const Columns<Record>& table, const QVariantMap& map) {
    Record record;
    for (const Column<Record>& c : table) {
        c.read(record, map.value(QLatin1String(c.name)));
    }
    return record;
}

template <typename Record> QVariantMap recordToMap(const Columns<Record>& table, const Record& r) {
    QVariantMap map;
    for (const Column<Record>& c : table) {
        map.insert(QLatin1String(c.name), c.write(r));
    }
    return map;
}

// "<verb> INTO <table> (a, b, …) VALUES (:a, :b, …)", bound with bindRecord.
template <typename Record>
QString insertSql(const QString& verb, const QString& tableName, const Columns<Record>& table) {
    QStringList names;
    QStringList parameters;
    for (const Column<Record>& c : table) {
        names << QLatin1String(c.name);
        parameters << QLatin1Char(':') + QLatin1String(c.name);
    }
    return verb + QStringLiteral(" INTO ") + tableName + QStringLiteral(" (") +
           names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
           parameters.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// "INSERT INTO <table> (…) VALUES (…) ON CONFLICT (<key>) DO UPDATE SET" every other column
// to the new row's value: the row of that key written whole, created when missing.
template <typename Record>
QString upsertSql(const QString& tableName, const Columns<Record>& table, const QStringList& key) {
    QStringList updates;
    for (const Column<Record>& c : table) {
        const QString name = QLatin1String(c.name);
        if (!key.contains(name)) {
            updates << name + QStringLiteral(" = excluded.") + name;
        }
    }
    return insertSql(QStringLiteral("INSERT"), tableName, table) +
           QStringLiteral(" ON CONFLICT (") + key.join(QStringLiteral(", ")) +
           QStringLiteral(") DO UPDATE SET ") + updates.join(QStringLiteral(", "));
}

// Binds every column's value to its parameter ":<column>".
template <typename Record>
SqlStatement& bindRecord(SqlStatement& statement, const Columns<Record>& table,
                         const Record& record) {
    for (const Column<Record>& c : table) {
        statement.bind(c.name, c.write(record));
    }
    return statement;
}

} // namespace tessivane
