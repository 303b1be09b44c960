#include "data/LocalUserRow.h"

#include "data/RowFields.h"
#include "data/sqlite/SqliteStatement.h"

namespace tessivane {

namespace {

using namespace rowfields;

template <typename Row> LocalUserRow userFrom(const Row& row) {
    return LocalUserRow{
        .id = requireString(row, "id"),
        .email = requireString(row, "email"),
        .passwordHash = requireString(row, "password_hash"),
        .name = stringOr(row, "name", QString()),
        .createdAt = requireInt(row, "created_at"),
        .updatedAt = requireInt(row, "updated_at"),
    };
}

} // namespace

LocalUserRow LocalUserRow::fromMap(const QVariantMap& map) {
    return userFrom(MapRow(map));
}

LocalUserRow LocalUserRow::fromRow(const SqliteStatement& row) {
    return userFrom(row);
}

QVariantMap LocalUserRow::toMap() const {
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("email"), email},
        {QStringLiteral("password_hash"), passwordHash},
        {QStringLiteral("name"), name},
        {QStringLiteral("created_at"), createdAt},
        {QStringLiteral("updated_at"), updatedAt},
    };
}

} // namespace tessivane
