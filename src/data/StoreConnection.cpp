#include "data/StoreConnection.h"

#include "data/RowFields.h"
#include "data/sqlite/SqliteStatement.h"

namespace tessivane {

namespace {

using namespace rowfields;

template <typename Row> StoreConnection storeFrom(const Row& row) {
    const auto platform = storePlatformFromName(requireString(row, "platform"));
    if (!platform) {
        malformed("platform");
    }
    return StoreConnection{
        .id = requireString(row, "id"),
        .platform = *platform,
        .label = stringOr(row, "label", QString()),
        .baseUrl = requireString(row, "base_url"),
        .credentialsJson = requireString(row, "credentials_json"),
        .createdAt = requireInt(row, "created_at"),
    };
}

} // namespace

StoreConnection StoreConnection::fromMap(const QVariantMap& map) {
    return storeFrom(MapRow(map));
}

StoreConnection StoreConnection::fromRow(const SqliteStatement& row) {
    return storeFrom(row);
}

QVariantMap StoreConnection::toMap() const {
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("platform"), nameOf(platform)},
        {QStringLiteral("label"), label},
        {QStringLiteral("base_url"), baseUrl},
        {QStringLiteral("credentials_json"), credentialsJson},
        {QStringLiteral("created_at"), createdAt},
    };
}

} // namespace tessivane
