#include "data/LocalProduct.h"

#include "data/RowFields.h"
#include "data/sqlite/SqliteStatement.h"

namespace tessivane {

namespace {

using namespace rowfields;

template <typename Row> LocalProduct productFrom(const Row& row) {
    LocalProduct p;
    p.id = requireString(row, "id");
    p.storeConnectionId = nullableString(row, "store_connection_id");
    p.sku = stringOr(row, "sku", QString());
    p.locationCode = stringOr(row, "location_code", QString());
    p.title = stringOr(row, "title", QString());
    p.description = stringOr(row, "description", QString());
    p.price = numberOr(row, "price", 0);
    p.msrp = numberOr(row, "msrp", 0);
    p.weight = numberOr(row, "weight", 0);
    p.weightUnit = stringOr(row, "weight_unit", QStringLiteral("lb"));
    p.category = stringOr(row, "category", QString());
    p.brand = stringOr(row, "brand", QString());
    p.size = stringOr(row, "size", QString());
    p.color = stringOr(row, "color", QString());
    p.stock = intOr(row, "stock", 1);
    const std::optional<QString> status = nullableString(row, "status");
    if (status) {
        const auto parsed = productStatusFromName(*status);
        if (!parsed) {
            malformed("status");
        }
        p.status = *parsed;
    }
    p.remoteId = stringOr(row, "remote_id", QString());
    p.lastError = stringOr(row, "last_error", QString());
    p.createdAt = requireInt(row, "created_at");
    p.updatedAt = requireInt(row, "updated_at");
    return p;
}

} // namespace

LocalProduct LocalProduct::copyWith(const Changes& changes) const {
    LocalProduct next = *this;
    if (changes.storeConnectionId) {
        next.storeConnectionId = changes.storeConnectionId;
    }
    next.status = changes.status.value_or(status);
    next.remoteId = changes.remoteId.value_or(remoteId);
    next.lastError = changes.lastError.value_or(lastError);
    next.createdAt = changes.createdAt.value_or(createdAt);
    next.updatedAt = changes.updatedAt.value_or(updatedAt);
    return next;
}

LocalProduct LocalProduct::fromMap(const QVariantMap& map) {
    return productFrom(MapRow(map));
}

LocalProduct LocalProduct::fromRow(const SqliteStatement& row) {
    return productFrom(row);
}

QVariantMap LocalProduct::toMap() const {
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("store_connection_id"),
         storeConnectionId ? QVariant(*storeConnectionId) : QVariant()},
        {QStringLiteral("sku"), sku},
        {QStringLiteral("location_code"), locationCode},
        {QStringLiteral("title"), title},
        {QStringLiteral("description"), description},
        {QStringLiteral("price"), price},
        {QStringLiteral("msrp"), msrp},
        {QStringLiteral("weight"), weight},
        {QStringLiteral("weight_unit"), weightUnit},
        {QStringLiteral("category"), category},
        {QStringLiteral("brand"), brand},
        {QStringLiteral("size"), size},
        {QStringLiteral("color"), color},
        {QStringLiteral("stock"), stock},
        {QStringLiteral("status"), nameOf(status)},
        {QStringLiteral("remote_id"), remoteId},
        {QStringLiteral("last_error"), lastError},
        {QStringLiteral("created_at"), createdAt},
        {QStringLiteral("updated_at"), updatedAt},
    };
}

} // namespace tessivane
