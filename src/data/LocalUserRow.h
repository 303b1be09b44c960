#pragma once

#include "data/RecordColumns.h"

#include <QString>
#include <QVariantMap>

namespace tessivane {

// One row of `local_users`: a local sign-in account.
struct LocalUserRow {
    QString id;
    QString email;
    QString passwordHash;
    QString name;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;

    // The columns of `local_users`, in table order.
    static const Columns<LocalUserRow>& columns();
    static LocalUserRow fromMap(const QVariantMap& map);
    static LocalUserRow fromRow(const SqlStatement& row);
    QVariantMap toMap() const;

    bool operator==(const LocalUserRow&) const = default;
};

} // namespace tessivane

// Made of Qt strings and plain values only, so lists may move it with memmove.
Q_DECLARE_TYPEINFO(tessivane::LocalUserRow, Q_RELOCATABLE_TYPE);
