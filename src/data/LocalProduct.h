#pragma once

#include "core/ProductStatus.h"
#include "data/RecordColumns.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace tessivane {

// One row of `products`. A value: change it with copyWith.
struct LocalProduct {
    QString id = {};
    std::optional<QString> storeConnectionId = std::nullopt;
    QString sku = {};
    QString locationCode = {};
    QString title = {};
    QString description = {};
    double price = 0;
    double msrp = 0;
    double weight = 0;
    QString weightUnit = QStringLiteral("lb");
    QString category = {};
    QString brand = {};
    QString size = {};
    QString color = {};
    qint64 stock = 1;
    ProductStatus status = ProductStatus::draft;
    QString remoteId = {};
    QString lastError = {};
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    // How many times the product was written (1 once stored): a form saves over the version it
    // read (an EditConflict when another desk saved meanwhile); 0 writes over any.
    qint64 version = 0;

    // The fields copyWith may change; an absent member keeps the current value.
    struct Changes {
        std::optional<QString> storeConnectionId = std::nullopt;
        std::optional<ProductStatus> status = std::nullopt;
        std::optional<QString> remoteId = std::nullopt;
        std::optional<QString> lastError = std::nullopt;
        std::optional<qint64> createdAt = std::nullopt;
        std::optional<qint64> updatedAt = std::nullopt;
    };

    LocalProduct copyWith(const Changes& changes) const;

    // The columns of `products`, in table order.
    static const Columns<LocalProduct>& columns();
    static LocalProduct fromMap(const QVariantMap& map);
    static LocalProduct fromRow(const SqlStatement& row);
    QVariantMap toMap() const;

    bool operator==(const LocalProduct&) const = default;
};

} // namespace tessivane

// Made of Qt strings and plain values only, so lists may move it with memmove.
Q_DECLARE_TYPEINFO(tessivane::LocalProduct, Q_RELOCATABLE_TYPE);
