#pragma once

#include "core/StorePlatform.h"
#include "data/RecordColumns.h"

#include <QString>
#include <QVariantMap>

namespace tessivane {

// One row of `store_connections`. credentialsJson is the plain JSON text in memory; the
// database stores it protected (see CredentialCipher).
struct StoreConnection {
    QString id;
    StorePlatform platform = StorePlatform::woocommerce;
    QString label;
    QString baseUrl;
    QString credentialsJson;
    qint64 createdAt = 0;

    // The columns of `store_connections`, in table order.
    static const Columns<StoreConnection>& columns();
    static StoreConnection fromMap(const QVariantMap& map);
    static StoreConnection fromRow(const SqlStatement& row);
    QVariantMap toMap() const;
    // How store choices read: "label (Platform)".
    QString choiceLabel() const;

    bool operator==(const StoreConnection&) const = default;
};

} // namespace tessivane

// Made of Qt strings and plain values only, so lists may move it with memmove.
Q_DECLARE_TYPEINFO(tessivane::StoreConnection, Q_RELOCATABLE_TYPE);
